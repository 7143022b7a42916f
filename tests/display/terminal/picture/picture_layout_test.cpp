// SPDX-License-Identifier: GPL-2.0-or-later
// Fitting the 4:3 picture into terminals of every shape: a table of terminal sizes, cell sizes,
// margins and largest images, each with the cells and pixels worked out by hand.
#include "display/terminal/picture/picture_layout.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zorblane {

void PrintTo(const PictureLayout& layout, std::ostream* out) {
    *out << layout.columns << " x " << layout.rows << " cells at (" << layout.left << ", "
         << layout.top << "), " << layout.pixel_width << " x " << layout.pixel_height << " px";
}

namespace {

TEST(PictureLayout, FillsTheHeightOrTheWidthAndCentres) {
    const struct {
        int columns, rows;
        CellPixels cell;
        int bottom_margin;
        PictureLayout expected;
        PixelSize largest = {};
    } cases[] = {
        {80, 25, {}, 0, {6, 0, 67, 25, 536, 400}},  // cells twice as tall as wide
        {200, 60, {}, 0, {20, 0, 160, 60, 1280, 960}},
        {40, 50, {}, 0, {0, 17, 40, 15, 320, 240}},       // narrow: the width decides
        {80, 25, {10, 20}, 1, {8, 0, 64, 24, 640, 480}},  // xterm's 10 x 20 cells, room below
        {1, 1, {}, 0, {0, 0, 1, 1, 8, 16}},
        // xterm -ti vt340 at 170 x 60 in 6 x 13 cells shows no image beyond 1000 x 1000: 166
        // columns of the 170 fit, and the picture keeps its shape in them.
        {170, 60, {6, 13}, 1, {2, 1, 166, 57, 996, 741}, {1000, 1000}},
        {80, 25, {10, 20}, 1, {20, 4, 40, 15, 400, 300}, {400, 300}},   // the height decides
        {80, 25, {10, 20}, 1, {8, 0, 64, 24, 640, 480}, {5000, 5000}},  // a limit beyond reach
        {80, 25, {10, 20}, 0, {39, 12, 1, 1, 10, 20}, {4, 4}},  // less than a cell: one cell
        // 192 x 72 free cells of 9 x 18 would take a 1728 x 1296 picture; xterm's 1000 x 1000
        // keeps it to 111 x 42 of them, 4:3 to within a cell.
        {192, 73, {9, 18}, 1, {40, 15, 111, 42, 999, 756}, {1000, 1000}},
    };
    for (const auto& test : cases) {
        const PictureLayout layout =
            lay_out_picture(test.columns, test.rows, test.cell, test.bottom_margin, test.largest);
        EXPECT_EQ(layout, test.expected) << test.columns << " x " << test.rows;
    }
}

// The one cell a limit smaller than a cell still gives is the only layout beyond the limit; the
// sixels fall back to block symbols on it.
TEST(PictureLayout, FitsWithinALimitUnlessTheLimitIsSmallerThanACell) {
    const PixelSize xterm{1000, 1000};
    const PictureMargins sixels{1, xterm, 6};
    const PictureLayout large = lay_out_picture(192, 73, {9, 18}, sixels);
    EXPECT_TRUE(fits_within(large, xterm)) << large.pixel_width << " x " << large.pixel_height;
    EXPECT_EQ(large.pixel_height % 6, 0) << "whole bands of six rows";
    EXPECT_TRUE(fits_within(large, {})) << "no limit said";
    EXPECT_TRUE(fits_within(large, {large.pixel_width, large.pixel_height})) << "exactly the limit";
    EXPECT_FALSE(fits_within(lay_out_picture(80, 25, {10, 20}, 0, {4, 4}), {4, 4}));
    EXPECT_FALSE(fits_within(lay_out_picture(80, 25, {10, 20}, 0, {4, 400}), {4, 400}))
        << "narrower than a cell alone";
}

}  // namespace
}  // namespace zorblane
