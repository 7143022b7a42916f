// A picture of the screen as a VGA monitor shows it: one palette index a pixel and a palette of
// 8-bit colours. Graphics modes map pixel for pixel; text screens are drawn in 9 x 16 cells.
#pragma once

#include <cstdint>
#include <vector>

#include "screen/screen_view.h"

namespace zorblane {

struct Rgb8 {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // row by row
    std::vector<Rgb8> palette;
};

// The palette's first count entries, each 6-bit component scaled to 8 bits.
std::vector<Rgb8> scaled_palette(const Palette& palette, int count);

// 320 x 200 with 256 colours, 640 x 480 with 16, text screens 720 x 400 with 16.
IndexedImage image_of(const ScreenView& screen);

}  // namespace zorblane
