// SPDX-License-Identifier: GPL-2.0-or-later
// The screenshot key's files: the screen as an indexed PNG under the first number nothing holds,
// in a scratch folder whose first numbers are taken by a file, a dangling link, a link to a file
// and a folder, read back decoded rather than compared as bytes; and the key's pace on a clock
// driven by hand.
#include "display/common/screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "display/common/png_file.h"
#include "screen/vga_adapter.h"
#include "support/scratch_files.h"

namespace zorblane {
namespace {

namespace fs = std::filesystem;

TEST(Screenshot, TakesTheFirstNumberNothingHoldsAndKeepsThePalette) {
    const fs::path folder = testing::fresh_folder("screenshot", "numbers");
    std::ofstream(folder / "zorblane-0001.png") << "someone else's";
    fs::create_symlink("nowhere", folder / "zorblane-0002.png");
    fs::create_symlink("zorblane-0001.png", folder / "zorblane-0003.png");
    fs::create_directory(folder / "zorblane-0004.png");
    VgaAdapter adapter;
    adapter.set_screen_mode(13);
    adapter.set_palette(14, 32);
    EXPECT_EQ(save_screenshot(adapter.view(), folder), folder / "zorblane-0005.png");
    EXPECT_EQ(save_screenshot(adapter.view(), folder), folder / "zorblane-0006.png");
    const IndexedImage image = read_png(folder / "zorblane-0005.png");
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.palette.at(14), (Rgb8{130, 0, 0}));
    EXPECT_FALSE(fs::exists(folder / "nowhere")) << "never written through the link";
    EXPECT_EQ(testing::file_contents(folder / "zorblane-0001.png"), "someone else's");
    EXPECT_EQ(save_screenshot(adapter.view(), folder / "missing"), std::nullopt);
}

TEST(Screenshot, TakesAFewAtOnceThenTwoASecondHoweverFastTheKeyComes) {
    using namespace std::chrono_literals;
    ScreenshotPace pace;
    const ScreenshotPace::Clock::time_point start{};
    // A paste of the key a thousand times over, all at once.
    int taken = 0;
    for (int copy = 0; copy < 1000; ++copy) taken += pace.allows(start + 1s) ? 1 : 0;
    EXPECT_EQ(taken, screenshot_burst);
    EXPECT_FALSE(pace.allows(start + 1s + 499ms));
    EXPECT_TRUE(pace.allows(start + 1s + 500ms));
    // A key held down for ten seconds, repeating thirty times a second.
    taken = 0;
    for (int repeat = 1; repeat <= 300; ++repeat)
        taken += pace.allows(start + 1s + 500ms + repeat * 1000ms / 30) ? 1 : 0;
    EXPECT_EQ(taken, 20);
    // After a rest, a quick double press takes both.
    EXPECT_TRUE(pace.allows(start + 60s));
    EXPECT_TRUE(pace.allows(start + 60s + 100ms));
}

}  // namespace
}  // namespace zorblane
