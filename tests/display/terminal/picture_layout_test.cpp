// Fitting the 4:3 picture into terminals of every shape.
#include "display/terminal/picture_layout.h"

#include <gtest/gtest.h>

namespace zorblane {
namespace {

// The picture takes the largest 4:3 area the cells allow, rounded to whole cells; the pixel size
// is then that of those cells, 67 x 8 = 536 and not 533.
TEST(PictureLayout, FillsTheHeightOrTheWidthAndCentres) {
    const struct {
        int columns, rows;
        // An empty cell counts as 8 x 16 pixels here: 25 rows make 400 pixels, 4:3 of that is 533
        // or 67 columns, and half of the 13 spare columns, rounded down, is 6.
        CellPixels cell;
        // Rows kept free below the picture: 25 less 1 leaves 24, and 24 x 20 = 480 pixels give 640
        // across.
        int bottom_margin;
        PictureLayout expected;
    } cases[] = {
        {80, 25, {}, 0, {6, 0, 67, 25, 536, 400}},  // cells twice as tall as wide
        {200, 60, {}, 0, {20, 0, 160, 60, 1280, 960}},
        {40, 50, {}, 0, {0, 17, 40, 15, 320, 240}},       // narrow: the width decides
        {80, 25, {10, 20}, 1, {8, 0, 64, 24, 640, 480}},  // xterm's 10 x 20 cells, room below
        {1, 1, {}, 0, {0, 0, 1, 1, 8, 16}},
    };
    for (const auto& test : cases) {
        const PictureLayout layout =
            lay_out_picture(test.columns, test.rows, test.cell, test.bottom_margin);
        EXPECT_EQ(layout.left, test.expected.left) << test.columns << " x " << test.rows;
        EXPECT_EQ(layout.top, test.expected.top) << test.columns << " x " << test.rows;
        EXPECT_EQ(layout.columns, test.expected.columns) << test.columns << " x " << test.rows;
        EXPECT_EQ(layout.rows, test.expected.rows) << test.columns << " x " << test.rows;
        EXPECT_EQ(layout.pixel_width, test.expected.pixel_width)
            << test.columns << " x " << test.rows;
        EXPECT_EQ(layout.pixel_height, test.expected.pixel_height)
            << test.columns << " x " << test.rows;
    }
}

}  // namespace
}  // namespace zorblane
