// SPDX-License-Identifier: GPL-2.0-or-later
// Sixels decoded back by libsixel's own decoder must give the picture they were made from: an
// independent decoder, so that the test does not share the encoder's mistakes.
#include "display/terminal/picture/sixel_picture.h"

#include <gtest/gtest.h>
#include <sixel/sixel.h>

#include <cstdlib>
#include <regex>
#include <set>

#include "display/terminal/picture/picture_sampling.h"
#include "screen/vga_adapter.h"

namespace zorblane {
namespace {

// Sixels and kitty images are placed by the cursor, whatever the terminal's width.
constexpr int terminal_columns = 80;

// Sixel colours are given in whole per cent, so a component comes back within 255/200 of itself.
bool near(int got, int want) {
    return std::abs(got - want) <= 2;
}

TEST(SixelPicture, DecodesBackToThePicture) {
    VgaAdapter adapter;
    adapter.set_screen_mode(13);
    adapter.draw_line(10, 10, 300, 190, 9);
    adapter.draw_line(150, 50, 20, 150, 1);
    adapter.set_palette(14, 0x20);
    adapter.locate(14, 10);
    adapter.set_color(14);
    adapter.print_item("DRUVO");
    const IndexedImage image = resample(adapter.view(), 536, 400);
    PictureLayout layout;
    layout.pixel_width = 536;
    layout.pixel_height = 400;
    SixelPicture picture;
    std::string out;
    picture.render(adapter.view(), layout, terminal_columns, out);
    ASSERT_EQ(out.rfind("\x1b[1;1H\x1bP", 0), 0u) << "the picture starts where the layout puts it";
    std::string sixels = out.substr(out.find("\x1bP"));

    unsigned char* pixels = nullptr;
    unsigned char* palette = nullptr;
    int width = 0, height = 0, colours = 0;
    ASSERT_TRUE(SIXEL_SUCCEEDED(sixel_decode_raw(reinterpret_cast<unsigned char*>(sixels.data()),
                                                 static_cast<int>(sixels.size()), &pixels, &width,
                                                 &height, &palette, &colours, nullptr)));
    ASSERT_EQ(width, image.width);
    ASSERT_EQ(height, image.height);
    for (int i = 0; i < width * height; ++i) {
        const Rgb8& want = image.palette[image.pixels[static_cast<std::size_t>(i)]];
        const unsigned char* got = palette + 3 * pixels[i];
        ASSERT_TRUE(near(got[0], want.red) && near(got[1], want.green) && near(got[2], want.blue))
            << "first differing pixel (" << i % width << ", " << i / width << "): got " << +got[0]
            << "," << +got[1] << "," << +got[2];
    }
    std::free(pixels);
    std::free(palette);
}

// xterm shows nothing of a sixel image beyond its largest (1000 x 1000 unless set otherwise):
// the picture laid out in a large window stays within it, and where even one cell would not,
// nothing is written and the display falls back to block symbols.
TEST(SixelPicture, StaysWithinTheLargestImageOrIsImpossible) {
    VgaAdapter adapter;
    adapter.set_screen_mode(13);
    adapter.draw_line(0, 0, 319, 199, 15);
    SixelPicture picture(UnpaintedSixels::kept, {1000, 1000});
    const PictureLayout layout = lay_out_picture(192, 73, {9, 18}, picture.margins());
    std::string out;
    ASSERT_EQ(picture.render(adapter.view(), layout, 192, out), Rendering::done);
    std::smatch raster;
    ASSERT_TRUE(std::regex_search(out, raster, std::regex("\"1;1;([0-9]+);([0-9]+)")));
    EXPECT_LE(std::stoi(raster[1]), 1000);
    EXPECT_LE(std::stoi(raster[2]), 1000);
    EXPECT_GT(std::stoi(raster[1]), 900) << "as large as the limit lets it be";

    SixelPicture tiny(UnpaintedSixels::cleared, {4, 4});
    std::string nothing;
    EXPECT_EQ(
        tiny.render(adapter.view(), lay_out_picture(80, 25, {10, 20}, tiny.margins()), 80, nothing),
        Rendering::impossible);
    EXPECT_EQ(nothing, "");
}

// The bands of six rows the sixels paint, from their data: a band is painted when anything
// stands between its band separators besides the colour registers' definitions.
std::set<int> painted_bands(const std::string& out, int& bands) {
    std::string body = out.substr(out.find('"'));
    body = body.substr(0, body.find("\x1b\\"));
    body = std::regex_replace(body, std::regex("\"[0-9;]*|#[0-9]+;2;[0-9]+;[0-9]+;[0-9]+"), "");
    std::set<int> painted;
    bands = 0;
    for (std::size_t start = 0;; ++bands) {
        const std::size_t end = std::min(body.find('-', start), body.size());
        if (end > start) painted.insert(bands);
        if (end == body.size()) break;
        start = end + 1;
    }
    ++bands;
    return painted;
}

TEST(SixelPicture, PaintsOnlyTheBandsThatChangedWhereTheTerminalKeepsTheRest) {
    for (const UnpaintedSixels unpainted : {UnpaintedSixels::kept, UnpaintedSixels::cleared}) {
        VgaAdapter adapter;
        adapter.set_screen_mode(13);
        adapter.draw_line(10, 50, 300, 50, 9);
        adapter.draw_line(10, 150, 300, 150, 1);
        PictureLayout layout;
        layout.pixel_width = 640;
        layout.pixel_height = 400;  // each screen row two target rows
        SixelPicture picture(unpainted);
        std::string out;
        picture.render(adapter.view(), layout, terminal_columns, out);
        int bands = 0;
        EXPECT_EQ(painted_bands(out, bands).size(), 67u) << "the first picture is whole";

        // Row 50 erased, row 120 drawn, and the colour of row 150's line changed.
        adapter.draw_line(10, 50, 300, 50, 0);
        adapter.draw_line(10, 120, 300, 120, 9);
        adapter.set_palette(1, 0x3f0000);
        out.clear();
        picture.render(adapter.view(), layout, terminal_columns, out);
        const std::set<int> painted = painted_bands(out, bands);
        EXPECT_EQ(bands, 67);
        if (unpainted == UnpaintedSixels::kept) {
            // Screen rows 50, 120 and 150 are target rows 100, 240 and 300.
            EXPECT_EQ(painted, (std::set<int>{100 / 6, 240 / 6, 300 / 6}));
        } else {
            EXPECT_EQ(painted.size(), 67u) << "a terminal that clears gets the whole picture";
        }
    }
}

}  // namespace
}  // namespace zorblane
