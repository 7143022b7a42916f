// SPDX-License-Identifier: GPL-2.0-or-later
// Reads an animated GIF back with giflib for tests: each frame as an indexed image with its own
// palette, and its delay.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "screen/indexed_image.h"

namespace zorblane::testing {

struct GifFrame {
    IndexedImage image;
    int delay_centiseconds = 0;
};

std::vector<GifFrame> read_gif(const std::filesystem::path& path);
// The loop count of the NETSCAPE2.0 block before the first image (0: for ever); nothing when the
// file has none, so that it plays once.
std::optional<int> read_gif_loop_count(const std::filesystem::path& path);

}  // namespace zorblane::testing
