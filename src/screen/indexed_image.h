// SPDX-License-Identifier: GPL-2.0-or-later
// A picture of the screen as a VGA monitor shows it: one palette index a pixel and the 8-bit
// colours the DAC puts out. Graphics modes map pixel for pixel; text screens are rasterised.
#pragma once

#include <cstdint>
#include <vector>

#include "screen/palette.h"
#include "screen/screen_view.h"
#include "screen/text_raster.h"

namespace zorblane {

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // row by row
    std::vector<Rgb8> palette;
};

// 320 x 200 with 256 colours, 640 x 480 with 16, text screens as the character width makes them
// (720 x 400 with nine dots, as the monitor shows them; 640 x 400 with eight).
IndexedImage image_of(const ScreenView& screen,
                      CharacterWidth character_width = CharacterWidth::nine_dots);

}  // namespace zorblane
