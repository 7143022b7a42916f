// What the 320 x 200 screen must hold after the frame for an angle, built for tests from the
// drawing rules alone: the title and credit texts from the 8 x 8 glyphs, then the six edges of
// that angle's pyramid by the restated line rule. Earlier frames must have left no trace.
#pragma once

#include "screen/framebuffer.h"

namespace zorblane::testing {

Framebuffer expected_frame(float angle);

// Draws text into an expected screen: 8 x 8 glyph cells, glyph pixels in the attribute, the rest 0.
void draw_expected_text(Framebuffer& screen, int row, int column, const char* text, int attribute);

}  // namespace zorblane::testing
