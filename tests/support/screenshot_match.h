// SPDX-License-Identifier: GPL-2.0-or-later
// Whether a screenshot shows one of the demo's frames enlarged by whole pixels, as a window
// draws it at a whole-number scale, or enlarged sharply to any size, with black bars around it.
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

// Whether the frame enlarged to width x height is what the screenshot shows at left, top, each
// pixel within the colours of the frame's pixels nearest its centre: one where it lies within a
// pixel, the two or four it lies between where it straddles them. It holds for nearest pixels and
// for any blend of neighbours, and fails for a picture moved by a pixel of the frame or cut.
bool sharp_enlargement_at(const Screenshot& shot, int left, int top, const IndexedImage& frame,
                          int width, int height, int* first_x = nullptr, int* first_y = nullptr);

// As shows_a_recent_frame, each frame enlarged sharply to width x height.
bool shows_a_recent_frame_sharply(const Screenshot& shot, int left, int top,
                                  const std::filesystem::path& recording, int width, int height,
                                  IndexedImage& newest);

// How many pixels in this rectangle of the screenshot (the part of it within the screenshot) are
// not black: none where a bar is.
int lit_pixels_in(const Screenshot& shot, int left, int top, int width, int height);

}  // namespace zorblane::testing
