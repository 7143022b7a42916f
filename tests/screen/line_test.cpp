// SPDX-License-Identifier: GPL-2.0-or-later
// The line rule: the worked example, symmetry, rounding of end points, and erasing by redrawing;
// the fast path against the plain one and a restatement of the rule, over every direction and run.
#include "screen/line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "screen/vga_adapter.h"
#include "support/reference_line.h"

namespace zorblane {
namespace {

using testing::PixelSet;

// Gathers the coordinates of every pixel whose attribute is not 0. Attribute 0 counts as unlit, so
// callers draw in a nonzero one, and a comparison of two sets says nothing of which attribute lit
// a pixel.
PixelSet lit_pixels(const Framebuffer& screen) {
    PixelSet lit;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            if (screen.at(x, y) != 0) lit.insert({x, y});
        }
    }
    return lit;
}

// Starts from a new screen on each call, so the set holds this line's pixels alone and two calls
// can be compared directly.
PixelSet drawn(int x1, int y1, int x2, int y2) {
    Framebuffer screen(320, 200);
    draw_line(screen, x1, y1, x2, y2, 1);
    return lit_pixels(screen);
}

struct LineCase {
    const char* what;
    int x1, y1, x2, y2;
    PixelSet pixels;
};

TEST(LineRule, SetsThePixelsWorkedOutByHand) {
    // Each set is complete, so an extra pixel fails as surely as a missing one. The minor
    // coordinate moves once its exact offset reaches a quarter: from (0, 0) to (8, 1), x = 1 is at
    // 0.125 and stays in row 0, while x = 2 is at 0.25 and takes row 1. From (0, 0) to (8, 2) the
    // steps come at x = 1 (0.25) and x = 5 (1.25).
    const LineCase cases[] = {
        {"the minor step comes a quarter pixel early",
         0,
         0,
         4,
         1,
         {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {"equal end points set one pixel", 7, 9, 7, 9, {{7, 9}}},
        {"a diagonal runs along y", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"a steep line steps x early", 0, 0, 1, 4, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}},
        {"upward lines step y downward in sign",
         0,
         4,
         4,
         3,
         {{0, 4}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}},
        {"a vertical line keeps its x", 5, 3, 5, 0, {{5, 0}, {5, 1}, {5, 2}, {5, 3}}},
        {"a shallow line steps once a quarter of the way along",
         0,
         0,
         8,
         1,
         {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}}},
        {"two minor steps, each a quarter pixel early",
         0,
         0,
         8,
         2,
         {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 2}}},
    };
    for (const LineCase& line : cases) {
        EXPECT_EQ(drawn(line.x1, line.y1, line.x2, line.y2), line.pixels) << line.what;
        // The reference is held to the same hand-worked sets, because the random test below takes
        // its answers as the rule.
        EXPECT_EQ(testing::reference_line(line.x1, line.y1, line.x2, line.y2), line.pixels)
            << "reference: " << line.what;
    }
}

TEST(LineRule, AgreesWithTheRestatedRuleAndIgnoresEndPointOrder) {
    std::mt19937 random(2026);
    std::uniform_int_distribution<int> x(0, 319), y(0, 199);
    for (int i = 0; i < 2000; ++i) {
        // Declarators are initialised from left to right, so the order of the random draws is
        // fixed. Passed straight as arguments, they could be evaluated in another order.
        const int x1 = x(random), y1 = y(random), x2 = x(random), y2 = y(random);
        const PixelSet forward = drawn(x1, y1, x2, y2);
        ASSERT_EQ(forward, testing::reference_line(x1, y1, x2, y2))
            << "(" << x1 << ", " << y1 << ")-(" << x2 << ", " << y2 << ")";
        // Swapping the ends must not move a step to the other end of the line, which is what lets
        // a line be erased from either end.
        ASSERT_EQ(forward, drawn(x2, y2, x1, y1)) << "reversed (" << x1 << ", " << y1 << ")";
    }
}

TEST(LineRule, FastAndPlainPathsSetTheSamePixels) {
    std::mt19937 random(99);
    // The two screens of the adapter have loops of their own; any other width takes a general one.
    for (auto [width, height] : {std::pair{320, 200}, std::pair{640, 480}, std::pair{100, 60}}) {
        // End points reach 20 pixels past each edge, from -20 to 339 across on the 320 wide
        // screen, so lines partly or wholly outside are compared too.
        std::uniform_int_distribution<int> x(-20, width + 19), y(-20, height + 19);
        for (int i = 0; i < 3000; ++i) {
            const int x1 = x(random), y1 = y(random), x2 = x(random), y2 = y(random);
            Framebuffer fast(width, height), plain(width, height);
            draw_line(fast, x1, y1, x2, y2, 7);
            draw_line_plain(plain, x1, y1, x2, y2, 7);
            // Compares attributes pixel by pixel, not just which are lit. The three-iterator form
            // needs both screens to be the same size, as they are here.
            ASSERT_TRUE(
                std::equal(fast.pixels().begin(), fast.pixels().end(), plain.pixels().begin()))
                << "(" << x1 << ", " << y1 << ")-(" << x2 << ", " << y2 << ") on " << width << " x "
                << height;
        }
        // The longest lines, corner to corner, where the reciprocal is tightest.
        for (auto [x1, y1, x2, y2] :
             {std::array{0, 0, width - 1, height - 1}, std::array{width - 1, 0, 0, height - 1},
              std::array{0, height - 1, width - 1, height - 2}}) {
            // On 320 x 200 these are (0, 0)-(319, 199), (319, 0)-(0, 199) and the nearly flat (0,
            // 199)-(319, 198).
            Framebuffer fast(width, height), plain(width, height);
            draw_line(fast, x1, y1, x2, y2, 7);
            draw_line_plain(plain, x1, y1, x2, y2, 7);
            ASSERT_TRUE(
                std::equal(fast.pixels().begin(), fast.pixels().end(), plain.pixels().begin()))
                << x1 << y2;
        }
    }
}

TEST(LineRule, FastAndPlainPathsAgreeForRunsOfEveryLengthInEachDirection) {
    // Lines along x are written a run a row: runs from one pixel to a whole line of 81, rising
    // and falling.
    for (int dx = 0; dx <= 80; ++dx) {
        // Where dx is smaller than the size of dy the line is steep, so short lines along y are
        // covered as well; dx = 0 with dy = 0 is a single pixel.
        for (int dy : {-3, -2, -1, 0, 1, 2, 3}) {
            Framebuffer fast(320, 200), plain(320, 200);
            draw_line(fast, 10, 100, 10 + dx, 100 + dy, 7);
            draw_line_plain(plain, 10, 100, 10 + dx, 100 + dy, 7);
            ASSERT_TRUE(
                std::equal(fast.pixels().begin(), fast.pixels().end(), plain.pixels().begin()))
                << "(10, 100)-(" << 10 + dx << ", " << 100 + dy << ")";
        }
    }
}

TEST(LineRule, SkipsPixelsOffTheScreenAndDrawsTheRest) {
    Framebuffer screen(320, 200);
    // Ten of the 21 points of this diagonal lie off the screen. The 11 from (0, 0) to (10, 10)
    // must stay where the whole line would put them.
    draw_line(screen, -10, -10, 10, 10, 1);
    PixelSet expected;
    for (int k = 0; k <= 10; ++k) expected.insert({k, k});
    EXPECT_EQ(lit_pixels(screen), expected);
}

TEST(AdapterLines, RoundEndPointsToNearestWithTiesToEven) {
    VgaAdapter adapter;
    adapter.set_screen_mode(13);
    // Both ends round to (10, 12): 10.5 goes down to the even 10 and 11.5 up to the even 12.
    // Rounding halves up would give 11 across.
    adapter.draw_line(10.5f, 11.5f, 10.5f, 11.5f, 4);
    EXPECT_EQ(lit_pixels(adapter.framebuffer()), (PixelSet{{10, 12}}));
    adapter.draw_line(0.49f, 2.5f, 3.5f, 2.51f, 4);  // 0 and 4 across, 2 and 3 down
    EXPECT_EQ(adapter.framebuffer().at(0, 2), 4);
    EXPECT_EQ(adapter.framebuffer().at(4, 3), 4);
    // The rounded line runs from (0, 2) to (4, 3) and is in row 3 from x = 1 on. This pixel would
    // be lit if 2.51 had been cut down to 2.
    EXPECT_EQ(adapter.framebuffer().at(3, 2), 0);
}

TEST(AdapterLines, RedrawingInAttributeZeroClearsExactlyWhatWasDrawn) {
    VgaAdapter adapter;
    adapter.set_screen_mode(13);
    adapter.draw_line(0, 100, 319, 100, 7);  // a line the others cross
    const PixelSet before = lit_pixels(adapter.framebuffer());
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(0, 319), y(0, 199);
    for (int i = 0; i < 200; ++i) {
        const float x1 = x(random), y1 = y(random), x2 = x(random), y2 = y(random);
        adapter.draw_line(x1, y1, x2, y2, 9);
        // The erasing line has its ends swapped, so this relies on both the rounding and the
        // choice of pixels being independent of direction.
        adapter.draw_line(x2, y2, x1, y1, 0);
        PixelSet remaining = lit_pixels(adapter.framebuffer());
        // Only pixels outside the first line count as left behind, since erasing also clears the
        // pixel or pixels where the two cross.
        for (auto pixel : before) remaining.erase(pixel);
        ASSERT_TRUE(remaining.empty()) << "line " << i << " left pixels behind";
        // Fills the gaps the erased line cut, so each round starts from the same picture.
        adapter.draw_line(0, 100, 319, 100, 7);
    }
}

}  // namespace
}  // namespace zorblane
