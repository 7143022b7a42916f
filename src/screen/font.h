// SPDX-License-Identifier: GPL-2.0-or-later
// The adapter's two character sets, in code page 437 order: 8 x 8 for text on the graphics screen
// and 8 x 16 for the text modes. Taken from Debian's VGA console fonts when the program is built.
#pragma once

#include <array>
#include <cstdint>

namespace zorblane {

// One byte a row, top row first; bit 7 is the leftmost pixel.
using Glyph8x8 = std::array<std::uint8_t, 8>;
using Glyph8x16 = std::array<std::uint8_t, 16>;

extern const std::array<Glyph8x8, 256> glyphs_8x8;
extern const std::array<Glyph8x16, 256> glyphs_8x16;

inline const Glyph8x8& glyph_8x8(std::uint8_t code) {
    return glyphs_8x8[code];
}
inline const Glyph8x16& glyph_8x16(std::uint8_t code) {
    return glyphs_8x16[code];
}

}  // namespace zorblane
