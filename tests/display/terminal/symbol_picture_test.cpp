// SPDX-License-Identifier: GPL-2.0-or-later
// Block symbols: thin lines stay lit and bright, and the symbols are the right characters.
#include "display/terminal/symbol_picture.h"

#include <gtest/gtest.h>

#include "screen/vga_adapter.h"

namespace zorblane {
namespace {

// The 67 columns do not divide the 320 pixels evenly (about 4.8 each), so cell edges fall at
// uneven places and a sampler that skips pixels would lose parts of a one-pixel line.
TEST(SymbolPicture, KeepsOnePixelLinesUnbrokenAndAtFullBrightness) {
    for (SymbolSet set : {SymbolSet::quadrants, SymbolSet::sextants, SymbolSet::halves}) {
        VgaAdapter adapter;
        adapter.set_screen_mode(13);
        adapter.draw_line(10, 101, 300, 101, 9);  // a horizontal line one pixel thick
        adapter.draw_line(160, 20, 160, 180, 1);  // and a vertical one
        const CellGrid grid = render_symbols(adapter.view(), set, 67, 25);
        const TerminalColour light_blue = TerminalColour::of({85, 85, 255});
        const int line_row = 101 * 25 / 200;
        // Columns 3 to 61: the cells where the line starts and ends are left out, being only
        // partly crossed.
        for (int column = 10 * 67 / 320 + 1; column < 300 * 67 / 320; ++column) {
            const TerminalCell& cell = grid.at(line_row, column);
            EXPECT_NE(cell.character, U' ') << "gap at column " << column;
            // Column 33 holds the crossing, where the vertical line's colour competes for the one
            // foreground.
            if (column != 160 * 67 / 320) {
                EXPECT_EQ(cell.foreground, light_blue) << column;
            }
            EXPECT_EQ(cell.background, TerminalColour::of({0, 0, 0}));
        }
        for (int row = 20 * 25 / 200 + 1; row < 180 * 25 / 200; ++row) {
            EXPECT_NE(grid.at(row, 160 * 67 / 320).character, U' ') << "gap at row " << row;
        }
        // This cell lies off both lines, so it must stay blank.
        EXPECT_EQ(grid.at(2, 2).character, U' ');
    }
}

TEST(SymbolPicture, GivesTheCellItsMostFrequentLitColour) {
    VgaAdapter adapter;
    adapter.set_screen_mode(13);
    // Yellow wins four pixels to one, though only two of the upper right quadrant's eight pixels
    // are lit.
    adapter.draw_line(0, 0, 3, 0, 14);  // four pixels of yellow
    adapter.draw_line(0, 1, 0, 1, 12);  // one of light red
    const CellGrid grid =
        render_symbols(adapter.view(), SymbolSet::quadrants, 80, 25);  // 4 x 8 pixels a cell
    EXPECT_EQ(grid.at(0, 0).foreground, TerminalColour::of({255, 255, 85}));
    EXPECT_EQ(grid.at(0, 0).character, U'\u2580') << "both upper quadrants lit";
}

TEST(SymbolPicture, NamesTheBlockCharactersOfEachPattern) {
    const struct {
        SymbolSet set;
        // One bit per block, left to right and then down: for quadrants 6 is 2 + 4, upper right
        // and lower left.
        unsigned lit;
        // Sextants run on from U+1FB00 at pattern 1, but 21 and 42, the left and right columns,
        // use the older half blocks, so later patterns shift down: 22 gives U+1FB14, and 43 gives
        // U+1FB28.
        char32_t character;
    } cases[] = {
        {SymbolSet::quadrants, 0, U' '},          {SymbolSet::quadrants, 1, U'\u2598'},
        {SymbolSet::quadrants, 2, U'\u259D'},     {SymbolSet::quadrants, 4, U'\u2596'},
        {SymbolSet::quadrants, 8, U'\u2597'},     {SymbolSet::quadrants, 6, U'\u259E'},
        {SymbolSet::quadrants, 9, U'\u259A'},     {SymbolSet::quadrants, 14, U'\u259F'},
        {SymbolSet::quadrants, 15, U'\u2588'},    {SymbolSet::halves, 1, U'\u2580'},
        {SymbolSet::halves, 2, U'\u2584'},        {SymbolSet::sextants, 1, U'\U0001FB00'},
        {SymbolSet::sextants, 20, U'\U0001FB13'}, {SymbolSet::sextants, 21, U'\u258C'},
        {SymbolSet::sextants, 22, U'\U0001FB14'}, {SymbolSet::sextants, 42, U'\u2590'},
        {SymbolSet::sextants, 43, U'\U0001FB28'}, {SymbolSet::sextants, 62, U'\U0001FB3B'},
        {SymbolSet::sextants, 63, U'\u2588'},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(symbol_for(test.set, test.lit), test.character)
            << static_cast<int>(test.set) << " " << test.lit;
    }
}

}  // namespace
}  // namespace zorblane
