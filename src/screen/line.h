// SPDX-License-Identifier: GPL-2.0-or-later
// The line rule: which pixels a solid line between two whole-pixel end points sets.
#pragma once

#include <cstdint>

#include "screen/framebuffer.h"

namespace zorblane {

// The line runs from the end with the smaller x (for equal x, from the first point) along its
// major axis (x when |dx| > |dy|, else y). With major extent n and minor extent m it sets n + 1
// pixels: pixel k lies k steps along the major axis and floor((4km + 3n) / 4n) steps along the
// minor one, so the minor coordinate steps once the true line is a quarter pixel past it. The
// pixels depend only on the two end points, never on their order. Pixels off the screen are
// skipped.
void draw_line(Framebuffer& screen, int x1, int y1, int x2, int y2, std::uint8_t attribute);

// The rule stepped pixel by pixel with a bounds check on each; draw_line takes a faster path for
// lines wholly on the screen and this one otherwise. Both set the same pixels.
void draw_line_plain(Framebuffer& screen, int x1, int y1, int x2, int y2, std::uint8_t attribute);

}  // namespace zorblane
