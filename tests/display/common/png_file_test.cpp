// SPDX-License-Identifier: GPL-2.0-or-later
// Indexed PNG files: what is written reads back the same, and failures name the file.
#include "display/common/png_file.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zorblane {
namespace {

std::filesystem::path scratch(const std::string& name) {
    auto folder = std::filesystem::path(ZORBLANE_TEST_OUTPUT) / "png_file" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

TEST(PngFile, ReadsBackThePixelsAndPaletteWritten) {
    IndexedImage image;
    image.width = 5;
    image.height = 3;
    for (int i = 0; i < 15; ++i) image.pixels.push_back(static_cast<std::uint8_t>(i * 17));
    for (int i = 0; i < 256; ++i) {
        image.palette.push_back(
            {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7});
    }
    const auto path = scratch("round_trip") / "picture.png";
    write_png(path, image);
    const IndexedImage back = read_png(path);
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.pixels, image.pixels);
    EXPECT_EQ(back.palette, image.palette);
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".partial"));
}

TEST(PngFile, FailsWithTheFileNamedAndLeavesNothingBehind) {
    IndexedImage image{1, 1, {0}, {{0, 0, 0}}};
    const auto missing = scratch("failure") / "no such folder" / "picture.png";
    try {
        write_png(missing, image);
        FAIL() << "writing into a missing folder succeeded";
    } catch (const PngError& error) {
        EXPECT_NE(std::string(error.what()).find(missing.string()), std::string::npos)
            << error.what();
    }
    EXPECT_THROW(read_png(missing), PngError);
}

}  // namespace
}  // namespace zorblane
