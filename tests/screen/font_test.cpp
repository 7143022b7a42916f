// SPDX-License-Identifier: GPL-2.0-or-later
// The character sets compiled in from the console fonts: glyphs whose shape is known (blanks,
// blocks, lines) checked row by row, since a font read in the wrong order still compiles.
#include "screen/font.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zorblane {
namespace {

template <typename Glyph>
bool all_rows(const Glyph& glyph, std::uint8_t value) {
    return std::all_of(glyph.begin(), glyph.end(), [&](std::uint8_t row) { return row == value; });
}

TEST(Fonts, AreInCodePage437Order) {
    for (std::uint8_t blank : {0, 32, 255}) {
        EXPECT_TRUE(all_rows(glyph_8x8(blank), 0)) << +blank;
        EXPECT_TRUE(all_rows(glyph_8x16(blank), 0)) << +blank;
    }
    EXPECT_TRUE(all_rows(glyph_8x8(0xDB), 0xFF)) << "full block";
    EXPECT_TRUE(all_rows(glyph_8x16(0xDB), 0xFF)) << "full block";
    // The single vertical line: one column lit from top to bottom.
    EXPECT_TRUE(all_rows(glyph_8x16(0xB3), glyph_8x16(0xB3)[0]));
    EXPECT_NE(glyph_8x16(0xB3)[0], 0);
    // The upper half block is lit at the top and clear at the bottom, the lower one the reverse.
    EXPECT_EQ(glyph_8x16(0xDF)[0], 0xFF);
    EXPECT_EQ(glyph_8x16(0xDF)[15], 0);
    EXPECT_EQ(glyph_8x16(0xDC)[0], 0);
    EXPECT_EQ(glyph_8x16(0xDC)[15], 0xFF);
}

TEST(Fonts, HaveAGlyphForEveryPrintableCharacter) {
    for (int code = 1; code < 256; ++code) {
        if (code == 32 || code == 255) continue;
        EXPECT_FALSE(all_rows(glyph_8x8(static_cast<std::uint8_t>(code)), 0)) << code;
        EXPECT_FALSE(all_rows(glyph_8x16(static_cast<std::uint8_t>(code)), 0)) << code;
    }
}

}  // namespace
}  // namespace zorblane
