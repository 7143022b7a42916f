// SPDX-License-Identifier: GPL-2.0-or-later
// Placing the picture in a window, and scaling it sharply: sizes worked out by hand, and a picture
// of stripes whose every pixel says which source pixel it came from.
#include "display/window/window_scaling.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <vector>

#include "display/window/sharp_scaler.h"

namespace zorblane {

void PrintTo(const WindowRect& rect, std::ostream* out) {
    *out << rect.width << " x " << rect.height << " at (" << rect.x << ", " << rect.y << ")";
}

namespace {

TEST(WindowScaling, KeepsFourByThreeWithBars) {
    const struct {
        int window_width, window_height;
        WindowRect picture;
    } cases[] = {
        {1600, 1200, {0, 0, 1600, 1200}},   {960, 720, {0, 0, 960, 720}},
        {1920, 1080, {240, 0, 1440, 1080}},  // bars left and right
        {800, 1000, {0, 200, 800, 600}},     // bars above and below
        {100, 75, {0, 0, 100, 75}},
    };
    for (const auto& test : cases) {
        const WindowRect picture = picture_rect(test.window_width, test.window_height);
        EXPECT_EQ(picture, test.picture) << test.window_width << " x " << test.window_height;
    }
}

TEST(WindowScaling, StartsAtTheLargestWholeScaleThatFitsTheWorkAreaCentred) {
    const struct {
        WindowRect work_area;
        WindowRect window;
    } cases[] = {
        // Full HD under a 40-pixel panel: four times 320 x 240, 1280 x 960 with its title bar.
        {{0, 0, 1920, 1040}, {312, 16, 1280, 960}},
        // 1366 x 768 under a panel: three times would hide the bottom rows.
        {{0, 0, 1366, 740}, {355, 106, 640, 480}},
        // 640 x 480 under icewm's panel.
        {{0, 0, 640, 455}, {152, 83, 320, 240}},
        // A panel on the left moves the area.
        {{48, 0, 1232, 1024}, {176, 128, 960, 720}},
        // Too small even for once: once all the same.
        {{0, 0, 300, 200}, {0, 0, 320, 240}},
        // Unknown.
        {{0, 0, 0, 0}, {0, 0, 960, 720}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(initial_window(test.work_area), test.window)
            << test.work_area.width << " x " << test.work_area.height;
    }
}

TEST(WindowScaling, MovesASecondWindowOffTheFirstWithinTheWorkArea) {
    const WindowRect area{0, 0, 1920, 1040};
    EXPECT_EQ(initial_window(area, 1), (WindowRect{344, 32, 1280, 960}));
    // As far as the area leaves room.
    EXPECT_EQ(initial_window(area, 10), (WindowRect{624, 32, 1280, 960}));
}

// A 320 x 200 picture of stripes: every pixel's colour says which source row and column it is.
struct Stripes {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(320 * 200);
    ColourTable palette{};
    Stripes() {
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x)
                pixels[static_cast<std::size_t>(y * 320 + x)] =
                    static_cast<std::uint8_t>((x % 2) * 2 + y % 2);
        }
        palette[0] = {0, 0, 0};
        palette[1] = {255, 0, 0};
        palette[2] = {0, 255, 0};
        palette[3] = {255, 255, 0};
    }
};

TEST(SharpScaler, ScalesByWholeNumbersPixelForPixel) {
    Stripes stripes;
    std::vector<std::uint32_t> out(1600 * 1200);
    SharpScaler().scale(stripes.pixels.data(), 320, 200, stripes.palette, out.data(), 1600, 1200,
                        1600 * 4);
    const std::uint32_t colours[4] = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00};
    for (int y = 0; y < 1200; ++y) {
        for (int x = 0; x < 1600; ++x) {
            const int expected = (x / 5 % 2) * 2 + y / 6 % 2;
            ASSERT_EQ(out[static_cast<std::size_t>(y * 1600 + x)], colours[expected])
                << x << ", " << y;
        }
    }
}

TEST(SharpScaler, SmoothsOnlyTheRemainingFractionBetweenNeighbours) {
    Stripes stripes;
    std::vector<std::uint32_t> out(960 * 720);
    SharpScaler().scale(stripes.pixels.data(), 320, 200, stripes.palette, out.data(), 960, 720,
                        960 * 4);
    // Across, 960 is exactly three times 320: no blending at all. Down, 3.6 rows a source row:
    // runs of whole copies of a source row, all 2 or 3 rows thick (nearest neighbour would give
    // uneven runs of 3 and 4), with at most two blended rows between them.
    std::vector<int> pure_runs;
    int run = 0, blended = 0;
    std::uint32_t run_colour = 0;
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 960; x += 3) {
            ASSERT_EQ(out[static_cast<std::size_t>(y * 960 + x + 1)],
                      out[static_cast<std::size_t>(y * 960 + x)]);
            ASSERT_EQ(out[static_cast<std::size_t>(y * 960 + x + 2)],
                      out[static_cast<std::size_t>(y * 960 + x)]);
        }
        const std::uint32_t colour = out[static_cast<std::size_t>(y * 960)];
        const bool pure = colour == 0xFF000000 || colour == 0xFFFF0000;
        if (pure && run > 0 && colour == run_colour) {
            ++run;
        } else if (pure) {
            if (run > 0) pure_runs.push_back(run);
            run = 1;
            run_colour = colour;
            blended = 0;
        } else {
            ASSERT_LE(++blended, 2) << "row " << y;
        }
    }
    pure_runs.push_back(run);
    ASSERT_EQ(pure_runs.size(), 200u) << "every source row shows";
    for (std::size_t i = 1; i + 1 < pure_runs.size(); ++i) {
        EXPECT_TRUE(pure_runs[i] == 2 || pure_runs[i] == 3)
            << "run " << i << " is " << pure_runs[i] << " rows";
    }
}

}  // namespace
}  // namespace zorblane
