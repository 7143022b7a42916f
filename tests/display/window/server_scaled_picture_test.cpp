// SPDX-License-Identifier: GPL-2.0-or-later
// What of a frame goes over the link and what of the window is painted again: the changed
// rectangle of two small pictures that differ at chosen pixels (by one bit of one colour), and the
// window's part that shows a source rectangle, checked against the nearest-pixel enlargement pixel
// by pixel at whole and uneven scales. The drawing itself is tried on a real server by the
// program's tests over a delaying link.
#include "display/window/server_scaled_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorblane {
namespace {

TEST(ChangedAreas, AreTheSmallestRectangleOfEachBandHoldingItsDifferingPixels) {
    constexpr int width = 7, height = 5;
    const struct {
        const char* name;
        int rows_per_band;
        std::vector<std::pair<int, int>> changed;  // x, y
        std::vector<WindowRect> areas;
    } cases[] = {
        {"nothing", 5, {}, {}},
        {"one pixel", 5, {{3, 2}}, {{3, 2, 1, 1}}},
        {"the corners", 5, {{0, 0}, {6, 4}}, {{0, 0, 7, 5}}},
        {"two in a row", 5, {{1, 3}, {5, 3}}, {{1, 3, 5, 1}}},
        // The leftmost change is on a later row than the rightmost.
        {"a diagonal", 5, {{5, 0}, {2, 1}, {4, 4}}, {{2, 0, 4, 5}}},
        {"the last pixel", 5, {{6, 4}}, {{6, 4, 1, 1}}},
        // A band each two rows, the last one row; the middle band unchanged.
        {"a diagonal in bands", 2, {{5, 0}, {2, 1}, {4, 4}}, {{2, 0, 4, 2}, {4, 4, 1, 1}}},
        {"a line down the middle",
         2,
         {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}},
         {{3, 0, 1, 2}, {3, 2, 1, 2}, {3, 4, 1, 1}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<std::uint32_t> before(width * height, 0xff102030u), after = before;
        for (const auto& [x, y] : test.changed) after[y * width + x] = 0xff102031u;
        const std::vector<WindowRect> areas =
            changed_areas(before, after, width, height, test.rows_per_band);
        EXPECT_EQ(areas, test.areas);
        if (test.rows_per_band == height) {
            EXPECT_EQ(bounding_rect(areas),
                      areas.empty() ? std::nullopt : std::optional(areas.front()));
        }
    }
    const WindowRect apart[] = {{2, 0, 4, 2}, {4, 4, 1, 1}, {0, 3, 1, 1}};
    EXPECT_EQ(bounding_rect(apart), (WindowRect{0, 0, 6, 5}));
}

// The window's pixels whose nearest source pixel lies in the area, found one by one.
WindowRect exact_window_area(const WindowRect& area, int width, int height,
                             const WindowRect& picture) {
    int left = picture.width, right = -1, top = picture.height, bottom = -1;
    for (int y = 0; y < picture.height; ++y) {
        const int source_y = static_cast<int>((y + 0.5) * height / picture.height);
        if (source_y < area.y || source_y >= area.y + area.height) continue;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    for (int x = 0; x < picture.width; ++x) {
        const int source_x = static_cast<int>((x + 0.5) * width / picture.width);
        if (source_x < area.x || source_x >= area.x + area.width) continue;
        left = std::min(left, x);
        right = std::max(right, x);
    }
    return {picture.x + left, picture.y + top, right - left + 1, bottom - top + 1};
}

TEST(WindowAreaOf, CoversEveryWindowPixelOfTheAreaAndAtMostOneMoreEachSideWithinThePicture) {
    const struct {
        const char* name;
        int width, height;
        WindowRect picture;
    } scales[] = {
        {"three times, in bars", 320, 200, {80, 0, 960, 600}},
        {"five by six", 320, 200, {0, 0, 1600, 1200}},
        {"uneven, 960 x 720", 320, 200, {0, 0, 960, 720}},
        {"the text screen uneven", 720, 400, {13, 7, 1024, 768}},
        {"smaller than the screen", 320, 200, {0, 40, 200, 150}},
    };
    const WindowRect areas[] = {
        {0, 0, 1, 1}, {17, 33, 40, 9}, {0, 0, 320, 200}, {319, 199, 1, 1}, {100, 0, 1, 200}};
    for (const auto& scale : scales) {
        for (const WindowRect& area : areas) {
            if (area.x + area.width > scale.width || area.y + area.height > scale.height) continue;
            SCOPED_TRACE(std::string(scale.name) + ", area at " + std::to_string(area.x) + "," +
                         std::to_string(area.y));
            const WindowRect exact =
                exact_window_area(area, scale.width, scale.height, scale.picture);
            const WindowRect given = window_area_of(area, scale.width, scale.height, scale.picture);
            EXPECT_LE(given.x, exact.x);
            EXPECT_LE(given.y, exact.y);
            EXPECT_GE(given.x + given.width, exact.x + exact.width);
            EXPECT_GE(given.y + given.height, exact.y + exact.height);
            EXPECT_GE(given.x, std::max(scale.picture.x, exact.x - 2));
            EXPECT_GE(given.y, std::max(scale.picture.y, exact.y - 2));
            EXPECT_LE(given.x + given.width,
                      std::min(scale.picture.x + scale.picture.width, exact.x + exact.width + 2));
            EXPECT_LE(given.y + given.height,
                      std::min(scale.picture.y + scale.picture.height, exact.y + exact.height + 2));
        }
    }
}

}  // namespace
}  // namespace zorblane
