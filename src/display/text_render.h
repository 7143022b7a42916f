// Draws a text screen as the VGA does: 720 x 400 pixels of 9 x 16 cells holding the 8 x 16
// glyphs, the ninth column blank but for the line-drawing characters C0-DF, which extend into it.
// A 40-column screen has its pixels doubled across. Blinking text is shown steadily lit.
#pragma once

#include "display/indexed_image.h"
#include "screen/screen_view.h"

namespace zorblane {

inline constexpr int text_image_width = 720;
inline constexpr int text_image_height = 400;

IndexedImage render_text_screen(const ScreenView& screen);

}  // namespace zorblane
