// SPDX-License-Identifier: GPL-2.0-or-later
// The screenshot key's files: the screen as an indexed PNG under the first free number, in a
// scratch folder with a number already taken, read back decoded rather than compared as bytes.
#include "display/common/screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "display/common/png_file.h"
#include "screen/vga_adapter.h"

namespace zorblane {
namespace {

TEST(Screenshot, TakesTheFirstFreeNumberAndKeepsThePalette) {
    const auto folder = std::filesystem::path(ZORBLANE_TEST_OUTPUT) / "screenshot";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "zorblane-0001.png") << "someone else's";
    VgaAdapter adapter;
    adapter.set_screen_mode(13);
    adapter.set_palette(14, 32);
    EXPECT_EQ(save_screenshot(adapter.view(), folder), folder / "zorblane-0002.png");
    EXPECT_EQ(save_screenshot(adapter.view(), folder), folder / "zorblane-0003.png");
    const IndexedImage image = read_png(folder / "zorblane-0002.png");
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.palette.at(14), (Rgb8{130, 0, 0}));
    EXPECT_EQ(save_screenshot(adapter.view(), folder / "missing"), std::nullopt);
}

}  // namespace
}  // namespace zorblane
