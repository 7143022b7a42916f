// SPDX-License-Identifier: GPL-2.0-or-later
// The default palettes a mode switch loads: entries from the BIOS's tables by hand, spread over
// every band of the 256 colours, rather than a copy of the table.
#include "screen/palette.h"

#include <gtest/gtest.h>

namespace zorblane {
namespace {

// Components run from 0 to 63. The samples from 32 on show bands 72 entries apart, each darker
// than the last: 32, 104 and 176 are the same blue at 63, 28 and 16, and 128 and 200 repeat a
// paler one at 28 and 16.
TEST(DefaultPalette256, HoldsTheBiosColours) {
    const struct {
        int attribute;
        Rgb6 colour;
    } cases[] = {
        {0, {0, 0, 0}},     {1, {0, 0, 42}},     {6, {42, 21, 0}},    {9, {21, 21, 63}},
        {13, {63, 21, 63}}, {14, {63, 63, 21}},  {15, {63, 63, 63}},  {16, {0, 0, 0}},
        {23, {24, 24, 24}}, {31, {63, 63, 63}},  {32, {0, 0, 63}},    {36, {63, 0, 63}},
        {40, {63, 0, 0}},   {44, {63, 63, 0}},   {48, {0, 63, 0}},    {52, {0, 63, 63}},
        {55, {0, 16, 63}},  {56, {31, 31, 63}},  {80, {45, 45, 63}},  {103, {45, 49, 63}},
        {104, {0, 0, 28}},  {128, {14, 14, 28}}, {152, {20, 20, 28}}, {176, {0, 0, 16}},
        {200, {8, 8, 16}},  {224, {11, 11, 16}}, {247, {11, 12, 16}}, {248, {0, 0, 0}},
        {255, {0, 0, 0}},
    };
    for (const auto& entry : cases) {
        const Rgb6 got = default_palette_256()[entry.attribute];
        // The unary plus promotes each component to int, so that a failure prints numbers, not
        // characters.
        EXPECT_EQ(got, entry.colour) << "attribute " << entry.attribute << " is (" << +got.red
                                     << ", " << +got.green << ", " << +got.blue << ")";
    }
}

TEST(DefaultPalette16, HasTheEgaColoursAndNothingElse) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(default_palette_16()[i], default_palette_256()[i]) << i;
    // Entry 23 is a grey in the 256 colour palette, so a 16 colour palette that copied the whole
    // table would fail here.
    for (int i = 16; i < 256; ++i) EXPECT_EQ(default_palette_16()[i], Rgb6{}) << i;
}

TEST(PaletteScaling, MapsSixBitsOntoTheFullEightBitRange) {
    // Both ends must be exact: multiplying by 4 alone would stop at 252 for 63. For 32 the exact
    // value is 32 x 255 / 63 = 129.52, hence 130.
    EXPECT_EQ(scale_6_to_8(0), 0);
    EXPECT_EQ(scale_6_to_8(63), 255);
    EXPECT_EQ(scale_6_to_8(42), 170);
    EXPECT_EQ(scale_6_to_8(21), 85);
    EXPECT_EQ(scale_6_to_8(32), 130);
}

}  // namespace
}  // namespace zorblane
