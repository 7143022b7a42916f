// SPDX-License-Identifier: GPL-2.0-or-later
// Reads an animated GIF back with giflib for tests: each image as stored (its rectangle, its own
// palette, its transparency) with its delay, and the pictures a player shows, each image drawn
// over what the last left as its disposal says.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "screen/indexed_image.h"

namespace zorblane::testing {

struct GifFrame {
    IndexedImage image;  // the image's rectangle only
    int left = 0, top = 0;
    std::optional<int> transparent;
    int disposal = 0;  // 0 unspecified, 1 kept, 2 background, 3 previous
    int delay_centiseconds = 0;
};

std::vector<GifFrame> read_gif(const std::filesystem::path& path);

// What a player shows after each frame: the logical screen's colours, row by row.
struct GifPicture {
    int width = 0, height = 0;
    std::vector<Rgb8> pixels;
    int delay_centiseconds = 0;

    Rgb8 at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Throws when an image lies outside the screen or the first leaves any of it undrawn.
std::vector<GifPicture> read_gif_pictures(const std::filesystem::path& path);

// Where a GIF picture differs from a PNG frame of a run (common/png_file.h) in one line, nothing
// when it shows the same: the GIF shows text in 8 x 16 cells and the graphics screen doubled, the
// PNG frames text in 9 x 16 cells and the graphics screen as it is.
std::optional<std::string> difference_from_png_frame(const GifPicture& gif,
                                                     const IndexedImage& png);

// The loop count of the NETSCAPE2.0 block before the first image (0: for ever); nothing when the
// file has none, so that it plays once.
std::optional<int> read_gif_loop_count(const std::filesystem::path& path);

}  // namespace zorblane::testing
