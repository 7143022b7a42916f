// SPDX-License-Identifier: GPL-2.0-or-later
// Text screens drawn as the VGA shows them: pixels of chosen cells checked one by one against the
// glyphs, the nine-dot rule and the blink phase.
#include "screen/text_raster.h"

#include <gtest/gtest.h>

#include "screen/font.h"
#include "screen/indexed_image.h"
#include "screen/vga_adapter.h"

namespace zorblane {
namespace {

// Palette index of a pixel in cell (row, column), both from 1, at (x, y) inside the cell.
int cell_pixel(const IndexedImage& image, int cell_width, int row, int column, int x, int y) {
    // Rows and columns count from 1 and a cell is 16 pixels high, so in a 720-wide image with
    // nine-dot cells row 2, column 3 starts at index 16 * 720 + 18 = 11538.
    return image.pixels[static_cast<std::size_t>((row - 1) * 16 + y) * image.width +
                        (column - 1) * cell_width + x];
}

TEST(TextRaster, DrawsGlyphsInNineBySixteenCellsWithTheNinthColumnRule) {
    VgaAdapter adapter;
    adapter.set_color(14, 1);
    adapter.locate(2, 3);
    adapter.print_item("A\xC4");  // a letter, then a horizontal line that reaches into column 9
    const IndexedImage image = render_text_screen(adapter.view(), CharacterWidth::nine_dots);
    // ASSERT ends the test on a wrong size, because the pixel indices below are worked out for
    // this one.
    ASSERT_EQ(image.width, 720);
    ASSERT_EQ(image.height, 400);
    ASSERT_EQ(image.palette.size(), 16u);
    EXPECT_EQ(image.palette[14], (Rgb8{255, 255, 85}));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 9; ++x) {
            // Bit 7 of a glyph row is its leftmost pixel. A letter has nothing in the ninth
            // column, so x = 8 must show the background.
            const bool letter_lit = x < 8 && (glyph_8x16('A')[y] & (0x80 >> x));
            EXPECT_EQ(cell_pixel(image, 9, 2, 3, x, y), letter_lit ? 14 : 1) << x << ", " << y;
            // The ninth column of a line character repeats the eighth: x = 8 reads bit mask 0x80
            // >> 7 = 0x01, and neighbouring lines join up.
            const int line_bit = x < 8 ? x : 7;
            const bool line_lit = glyph_8x16(0xC4)[y] & (0x80 >> line_bit);
            EXPECT_EQ(cell_pixel(image, 9, 2, 4, x, y), line_lit ? 14 : 1) << x << ", " << y;
        }
    }
    EXPECT_EQ(cell_pixel(image, 9, 1, 1, 0, 0), 0) << "the rest is black";
}

TEST(TextRaster, DoublesPixelsAcrossOnAFortyColumnScreen) {
    VgaAdapter adapter(GraphicsModes::available, ScreenMode::text_40x25);
    adapter.locate(1, 40);
    adapter.print_item("\xDB");
    const IndexedImage image = render_text_screen(adapter.view(), CharacterWidth::nine_dots);
    ASSERT_EQ(image.width, 720);
    // Column 40 starts at pixel 39 * 18 = 702 and ends at 719. A full block lights all 18, the
    // doubled ninth column included.
    for (int x = 0; x < 18; ++x) EXPECT_EQ(cell_pixel(image, 18, 1, 40, x, 5), 7) << x;
    EXPECT_EQ(cell_pixel(image, 18, 1, 39, 17, 5), 0);
}

TEST(TextRaster, DrawsEightDotCellsWithoutTheNinthColumn) {
    VgaAdapter adapter;
    adapter.set_color(14, 1);
    // The literal is split because a hex escape takes in every hex digit after it, and B is one.
    adapter.print_item(
        "\xC4"
        "B");
    const IndexedImage image = render_text_screen(adapter.view(), CharacterWidth::eight_dots);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 400);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool line_lit = glyph_8x16(0xC4)[y] & (0x80 >> x);
            EXPECT_EQ(cell_pixel(image, 8, 1, 1, x, y), line_lit ? 14 : 1) << x << ", " << y;
            const bool letter_lit = glyph_8x16('B')[y] & (0x80 >> x);
            EXPECT_EQ(cell_pixel(image, 8, 1, 2, x, y), letter_lit ? 14 : 1) << x << ", " << y;
        }
    }
}

TEST(TextRaster, ShowsBlinkingTextOnlyInTheLitPhase) {
    VgaAdapter adapter;
    // Adding 16 to a foreground asks for blinking; the view gives 28 back as colour 12 with the
    // blink kept apart.
    adapter.set_color(16 + 12, 2);  // light red, blinking, on green
    adapter.print_item("\xDB");
    const ScreenView view = adapter.view();
    // The view counts cells from 0, unlike locate and cell_pixel.
    EXPECT_EQ(view.cell(0, 0), (TextCell{0xDB, 12, 2, Blink::blinking}));
    const IndexedImage lit = render_text_screen(view, CharacterWidth::nine_dots, BlinkPhase::lit);
    const IndexedImage dark = render_text_screen(view, CharacterWidth::nine_dots, BlinkPhase::dark);
    EXPECT_EQ(cell_pixel(lit, 9, 1, 1, 3, 8), 12);
    // In the dark phase even a full block shows its background.
    EXPECT_EQ(cell_pixel(dark, 9, 1, 1, 3, 8), 2);
}

}  // namespace
}  // namespace zorblane
