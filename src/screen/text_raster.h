// SPDX-License-Identifier: GPL-2.0-or-later
// Draws a text screen as the VGA does: 400 lines of 16-line cells holding the 8 x 16 glyphs,
// 80 cells across (a 40-column screen has its dots doubled). With nine dots a cell, as the
// monitor shows it, the ninth column is blank but for the line-drawing characters C0-DF, which
// extend into it; eight dots a cell give the 640 x 400 picture recordings share with the
// graphics screen.
#pragma once

#include <cstdint>

#include "screen/screen_view.h"

namespace zorblane {

struct IndexedImage;

enum class CharacterWidth { eight_dots = 8, nine_dots = 9 };
// Blinking characters show their foreground in the lit phase and only their background in the
// dark one; a still picture uses the lit phase.
enum class BlinkPhase { lit, dark };

inline constexpr int text_image_height = 400;
constexpr int text_image_width(CharacterWidth width) {
    return 80 * static_cast<int>(width);
}

IndexedImage render_text_screen(const ScreenView& screen, CharacterWidth width,
                                BlinkPhase phase = BlinkPhase::lit);

}  // namespace zorblane
