// SPDX-License-Identifier: GPL-2.0-or-later
// Resampling the indexed picture to another size without losing thin lines: a target pixel
// covers a span of source pixels and takes the most frequent attribute other than 0 under it,
// or 0 when there is none. Enlarging gives plain nearest-neighbour pixels.
#pragma once

#include <vector>

#include "screen/indexed_image.h"
#include "screen/screen_view.h"

namespace zorblane {

// The first source index of each of count target spans over size source pixels, and one past
// the last span's end; every span holds at least one source pixel.
struct Spans {
    std::vector<int> start, end;
};
Spans spans(int source_size, int target_size);

// The picture at width x height with the view's palette.
IndexedImage resample(const ScreenView& screen, int width, int height);

// The most frequent attribute other than 0 among the pixels of a rectangle, or 0 if all are 0.
int dominant_attribute(const ScreenView& screen, int x_start, int x_end, int y_start, int y_end);

}  // namespace zorblane
