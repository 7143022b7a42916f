// SPDX-License-Identifier: GPL-2.0-or-later
// Whether a screenshot shows one of the demo's frames enlarged by whole pixels, as a window
// draws it at a whole-number scale.
#pragma once

#include <filesystem>

#include "screen/indexed_image.h"
#include "support/xvfb_session.h"

namespace zorblane::testing {

// Whether the frame, each pixel enlarged to across x down, is what the screenshot shows with its
// top left corner at left, top; the first pixel that differs goes into first_x and first_y.
bool whole_pixel_enlargement_at(const Screenshot& shot, int left, int top,
                                const IndexedImage& frame, int across, int down,
                                int* first_x = nullptr, int* first_y = nullptr);

// Whether one of the newest 320 x 200 frames recorded as PNG files in the folder, enlarged as
// above, is what the screenshot shows; newest is the last of them tried.
bool shows_a_recent_frame(const Screenshot& shot, int left, int top,
                          const std::filesystem::path& recording, int across, int down,
                          IndexedImage& newest);

}  // namespace zorblane::testing
