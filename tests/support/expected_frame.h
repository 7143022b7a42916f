// SPDX-License-Identifier: GPL-2.0-or-later
// What the 320 x 200 screen must hold after the frame for an angle, built for tests from the
// drawing rules alone: the title and credit texts from the 8 x 8 glyphs, then the six edges of
// that angle's pyramid by the restated line rule. Earlier frames must have left no trace.
#pragma once

#include "screen/framebuffer.h"
#include "screen/palette.h"

namespace zorblane::testing {

Framebuffer expected_frame(float angle);

// The default 256-colour palette with attributes 14 and 13 as the pulse leaves them after a
// frame, worked out by hand: 14 rises 2..32 over frames 1-31, falls 31..0 over 32-63, is 1 at
// 64, and so on every 64 frames; 13 shows 32 minus 14's level of the frame before.
Palette expected_palette(long frame);

// Draws text into an expected screen: 8 x 8 glyph cells, glyph pixels in the attribute, the rest 0.
void draw_expected_text(Framebuffer& screen, int row, int column, const char* text, int attribute);

}  // namespace zorblane::testing
