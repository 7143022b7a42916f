// SPDX-License-Identifier: GPL-2.0-or-later
// A graphics screen's pixels.
#include "screen/framebuffer.h"

#include <algorithm>
#include <cstring>

namespace zorblane {

// Holds the screen as one block, at first all attribute 0, so that whole rows are filled or moved
// in a single run; row ranges are not checked and must lie inside the screen.
Framebuffer::Framebuffer(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, 0) {}

void Framebuffer::fill(std::uint8_t attribute) {
    std::fill(pixels_.begin(), pixels_.end(), attribute);
}

void Framebuffer::fill_rows(int first_row, int row_count, std::uint8_t attribute) {
    std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(index(0, first_row)),
                static_cast<std::size_t>(row_count) * width_, attribute);
}

void Framebuffer::move_rows(int from_row, int to_row, int row_count) {
    // Source and target may overlap, hence memmove: 192 rows moved from 8 to 0 share rows 8 to
    // 191. Rows outside the target keep their pixels.
    std::memmove(pixels_.data() + index(0, to_row), pixels_.data() + index(0, from_row),
                 static_cast<std::size_t>(row_count) * width_);
}

}  // namespace zorblane
