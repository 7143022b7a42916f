// SPDX-License-Identifier: GPL-2.0-or-later
// The black bars around the picture on a canvas the program draws itself.
#include "display/window/surface_canvas.h"

#include <algorithm>
#include <cstddef>

namespace zorblane {
namespace {

constexpr std::uint32_t black = 0xFF000000u;

std::uint32_t* row_of(const SurfaceCanvas& canvas, int y) {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(canvas.pixels) +
                                            static_cast<std::ptrdiff_t>(y) * canvas.pitch_bytes);
}

}  // namespace

void paint_bars(const SurfaceCanvas& canvas, const WindowRect& picture) {
    // The picture clipped to the canvas, so that a picture partly or wholly outside leaves the
    // whole of what remains black.
    const int left = std::clamp(picture.x, 0, canvas.width);
    const int right = std::clamp(picture.x + picture.width, left, canvas.width);
    const int top = std::clamp(picture.y, 0, canvas.height);
    const int bottom = std::clamp(picture.y + picture.height, top, canvas.height);
    for (int y = 0; y < canvas.height; ++y) {
        std::uint32_t* row = row_of(canvas, y);
        if (y < top || y >= bottom || left == right) {
            std::fill_n(row, canvas.width, black);
            continue;
        }
        std::fill_n(row, left, black);
        std::fill(row + right, row + canvas.width, black);
    }
}

std::uint32_t* corner_of(const SurfaceCanvas& canvas, const WindowRect& picture) {
    return row_of(canvas, picture.y) + picture.x;
}

}  // namespace zorblane
