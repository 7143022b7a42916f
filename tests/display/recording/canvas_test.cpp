// SPDX-License-Identifier: GPL-2.0-or-later
// The 640 x 400 picture every animated recording shares: each pixel of the 320 x 200 screen
// doubled both ways (worked out here pixel by pixel from the screen), text in 8-dot cells with
// the text mode's 16 colours.
#include "display/recording/canvas.h"

#include <gtest/gtest.h>

#include "screen/vga_adapter.h"

namespace zorblane {
namespace {

TEST(Canvas, DoublesEveryPixelOfTheGraphicsScreenBothWays) {
    VgaAdapter adapter;
    adapter.set_screen_mode(13);
    // A pixel in each corner and a diagonal, so that a shift or a swapped axis shows.
    adapter.draw_line(0, 0, 0, 0, 1);
    adapter.draw_line(319, 0, 319, 0, 2);
    adapter.draw_line(0, 199, 0, 199, 3);
    adapter.draw_line(319, 199, 319, 199, 4);
    adapter.draw_line(10, 20, 60, 70, 5);
    const ScreenView screen = adapter.view();
    const IndexedImage canvas = canvas_of(screen);
    ASSERT_EQ(canvas.width, 640);
    ASSERT_EQ(canvas.height, 400);
    EXPECT_EQ(canvas.palette.size(), 256u);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 640; ++x) {
            const std::uint8_t expected =
                screen.pixels[static_cast<std::size_t>(y / 2 * 320 + x / 2)];
            ASSERT_EQ(canvas.pixels[static_cast<std::size_t>(y * 640 + x)], expected)
                << "first differing pixel (" << x << ", " << y << ")";
        }
    }
}

TEST(Canvas, DrawsTextInEightDotCells) {
    VgaAdapter adapter;
    adapter.print_line("A");
    const IndexedImage canvas = canvas_of(adapter.view());
    EXPECT_EQ(canvas.width, 640);
    EXPECT_EQ(canvas.height, 400);
    EXPECT_EQ(canvas.palette.size(), 16u);
    int lit = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            lit += canvas.pixels[static_cast<std::size_t>(y * 640 + x)] != 0;
    EXPECT_GT(lit, 10) << "the A in the first cell";
    for (int y = 0; y < 16; ++y) EXPECT_EQ(canvas.pixels[static_cast<std::size_t>(y * 640 + 8)], 0);
}

TEST(Canvas, GivesTheSamePictureIntoAnImageThatHeldAnother) {
    VgaAdapter graphics;
    graphics.set_screen_mode(13);
    graphics.draw_line(10, 20, 60, 70, 5);
    VgaAdapter text;
    text.print_line("B");
    // A text screen's picture reused for the graphics screen's, then that one for text.
    IndexedImage reused = canvas_of(VgaAdapter().view());
    for (const VgaAdapter* adapter : {&graphics, &text}) {
        canvas_of(adapter->view(), reused);
        const IndexedImage fresh = canvas_of(adapter->view());
        EXPECT_EQ(reused.width, fresh.width);
        EXPECT_EQ(reused.height, fresh.height);
        EXPECT_EQ(reused.palette, fresh.palette);
        EXPECT_EQ(reused.pixels, fresh.pixels);
    }
}

}  // namespace
}  // namespace zorblane
