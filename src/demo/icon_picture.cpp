// SPDX-License-Identifier: GPL-2.0-or-later
// Drawing the icon from the demo's first frame.
#include "demo/icon_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "demo/pyramid_frame.h"
#include "screen/vga_adapter.h"

namespace zorblane {
namespace {

// The angle of the animation's first frame.
constexpr float icon_angle = 1.0f;

struct Crop {
    int left = 0, top = 0;
};

// The square of icon_crop_side round the pyramid's corners, kept on the screen.
Crop crop_round(const FramePoints& points) {
    const Point corners[] = {points.base0, points.base1, points.base2, points.apex};
    float left = corners[0].x, right = left, top = corners[0].y, bottom = top;
    for (const Point& corner : corners) {
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
        top = std::min(top, corner.y);
        bottom = std::max(bottom, corner.y);
    }
    const int centre_x = static_cast<int>(std::lround((left + right) / 2));
    const int centre_y = static_cast<int>(std::lround((top + bottom) / 2));
    return {std::clamp(centre_x - icon_crop_side / 2, 0, 320 - icon_crop_side),
            std::clamp(centre_y - icon_crop_side / 2, 0, 200 - icon_crop_side)};
}

// Each lit pixel of the crop spreads to the square of this radius round it, the brighter edge
// colour winning where two meet; a separable maximum, row by row and then column by column.
void thicken_lines(IndexedImage& screen, const Crop& crop, int radius) {
    const int side = icon_crop_side;
    auto rank = [&](std::uint8_t attribute) {
        const Rgb8 colour = screen.palette[attribute];
        return colour == Rgb8{} ? 0 : colour.red + colour.green + colour.blue + 1;
    };
    auto at = [&](int x, int y) -> std::uint8_t& {
        return screen.pixels[static_cast<std::size_t>(crop.top + y) * screen.width + crop.left + x];
    };
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(side) * side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            std::uint8_t best = at(x, y);
            for (int dx = std::max(0, x - radius); dx <= std::min(side - 1, x + radius); ++dx)
                if (rank(at(dx, y)) > rank(best)) best = at(dx, y);
            rows[static_cast<std::size_t>(y) * side + x] = best;
        }
    }
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            std::uint8_t best = rows[static_cast<std::size_t>(y) * side + x];
            for (int dy = std::max(0, y - radius); dy <= std::min(side - 1, y + radius); ++dy) {
                const std::uint8_t other = rows[static_cast<std::size_t>(dy) * side + x];
                if (rank(other) > rank(best)) best = other;
            }
            at(x, y) = best;
        }
    }
}

}  // namespace

IndexedImage icon_image(int size) {
    if (size < 1) throw std::invalid_argument("an icon needs at least one pixel");
    VgaAdapter adapter;
    adapter.set_screen_mode(13);
    // As the demo sets up its first frame: the credit line's colour black, before any pulse.
    adapter.set_palette(14, 0);
    adapter.set_color(14);
    PyramidState state;
    frame_step(adapter, state, icon_angle);
    const Crop crop = crop_round(frame_points(frame_geometry(icon_angle)));
    IndexedImage screen = image_of(adapter.view());
    // Lines one pixel wide on the screen would be a third of an icon pixel at 48 and an eighth at
    // 16, and the icon a black square on a panel: below half the crop's side the lines are first
    // thickened to about two icon pixels.
    if (size < icon_crop_side / 2)
        thicken_lines(screen, crop, (icon_crop_side * 4 / size + 5) / 10);

    IndexedImage icon{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size),
                      screen.palette};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The screen pixels under this icon pixel, at least the one under its centre. A line
            // one pixel wide would fade away if blended with the black round it, so the icon
            // pixel takes the attribute most of the lit pixels have (the later one of a tie).
            const int x0 = x * icon_crop_side / size, y0 = y * icon_crop_side / size;
            const int x1 = std::max(x0 + 1, (x + 1) * icon_crop_side / size);
            const int y1 = std::max(y0 + 1, (y + 1) * icon_crop_side / size);
            std::array<int, 256> counts{};
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    const std::uint8_t attribute =
                        screen.pixels[static_cast<std::size_t>(crop.top + sy) * screen.width +
                                      crop.left + sx];
                    if (screen.palette[attribute] != Rgb8{}) ++counts[attribute];
                }
            }
            int chosen = 0;
            for (int attribute = 1; attribute < 256; ++attribute)
                if (counts[attribute] > 0 && counts[attribute] >= counts[chosen])
                    chosen = attribute;
            icon.pixels[static_cast<std::size_t>(y) * size + x] = static_cast<std::uint8_t>(chosen);
        }
    }
    return icon;
}

}  // namespace zorblane
