// SPDX-License-Identifier: GPL-2.0-or-later
// The framebuffer's pixel access and row moves, on a screen of 4 x 3 pixels small enough to
// check the pixels that matter by hand.
#include "screen/framebuffer.h"

#include <gtest/gtest.h>

namespace zorblane {
namespace {

TEST(Framebuffer, IgnoresPixelsOutsideAndMovesRowsWhole) {
    Framebuffer screen(4, 3);
    screen.set(-1, 0, 9);
    screen.set(4, 0, 9);
    screen.set(0, 3, 9);
    for (auto pixel : screen.pixels()) EXPECT_EQ(pixel, 0);
    screen.set(3, 1, 5);
    screen.set(0, 2, 6);
    screen.move_rows(1, 0, 2);
    screen.fill_rows(2, 1, 0);
    EXPECT_EQ(screen.at(3, 0), 5);
    EXPECT_EQ(screen.at(0, 1), 6);
    EXPECT_EQ(screen.at(0, 2), 0);
}

}  // namespace
}  // namespace zorblane
