// SPDX-License-Identifier: GPL-2.0-or-later
// Block symbols: thin lines stay lit and bright, and the symbols are the right characters. The
// pictures are small screens drawn for the case; the patterns are written as little pictures of
// the cell, so that each expected character can be checked by eye against its glyph.
#include "display/terminal/picture/symbol_picture.h"

#include <gtest/gtest.h>

#include <string_view>

#include "screen/vga_adapter.h"

namespace zorblane {
namespace {

TEST(SymbolPicture, KeepsOnePixelLinesUnbrokenAndAtFullBrightness) {
    for (SymbolSet set : {SymbolSet::quadrants, SymbolSet::sextants, SymbolSet::halves}) {
        VgaAdapter adapter;
        adapter.set_screen_mode(13);
        adapter.draw_line(10, 101, 300, 101, 9);  // a horizontal line one pixel thick
        adapter.draw_line(160, 20, 160, 180, 1);  // and a vertical one
        const CellGrid grid = render_symbols(adapter.view(), set, 67, 25);
        const TerminalColour light_blue = TerminalColour::of({85, 85, 255});
        const int line_row = 101 * 25 / 200;
        for (int column = 10 * 67 / 320 + 1; column < 300 * 67 / 320; ++column) {
            const TerminalCell& cell = grid.at(line_row, column);
            EXPECT_NE(cell.character, U' ') << "gap at column " << column;
            if (column != 160 * 67 / 320) {
                EXPECT_EQ(cell.foreground, light_blue) << column;
            }
            EXPECT_EQ(cell.background, TerminalColour::of({0, 0, 0}));
        }
        for (int row = 20 * 25 / 200 + 1; row < 180 * 25 / 200; ++row) {
            EXPECT_NE(grid.at(row, 160 * 67 / 320).character, U' ') << "gap at row " << row;
        }
        EXPECT_EQ(grid.at(2, 2).character, U' ');
    }
}

TEST(SymbolPicture, GivesTheCellItsMostFrequentLitColour) {
    VgaAdapter adapter;
    adapter.set_screen_mode(13);
    adapter.draw_line(0, 0, 3, 0, 14);  // four pixels of yellow
    adapter.draw_line(0, 1, 0, 1, 12);  // one of light red
    const CellGrid grid =
        render_symbols(adapter.view(), SymbolSet::quadrants, 80, 25);  // 4 x 8 pixels a cell
    EXPECT_EQ(grid.at(0, 0).foreground, TerminalColour::of({255, 255, 85}));
    EXPECT_EQ(grid.at(0, 0).character, U'\u2580') << "both upper quadrants lit";
}

// The sub-blocks lit, as a little picture of the cell read row by row ('#' lit), into the bits
// symbol_for takes: bit row * across + column.
unsigned lit_of(std::string_view picture, int across) {
    unsigned lit = 0;
    for (std::size_t at = 0; at < picture.size(); ++at) {
        if (picture[at] == '#') lit |= 1u << at;
    }
    EXPECT_EQ(picture.size() % static_cast<std::size_t>(across), 0u) << picture;
    return lit;
}

TEST(SymbolPicture, NamesTheBlockCharactersOfEachPattern) {
    const struct {
        SymbolSet set;
        const char* picture;  // the cell's sub-blocks, one string a row
        char32_t character;
    } cases[] = {
        // clang-format off
        {SymbolSet::quadrants, ".."
                               "..", U' '},
        {SymbolSet::quadrants, "#."
                               "..", U'\u2598'},
        {SymbolSet::quadrants, ".#"
                               "..", U'\u259D'},
        {SymbolSet::quadrants, ".."
                               "#.", U'\u2596'},
        {SymbolSet::quadrants, ".."
                               ".#", U'\u2597'},
        {SymbolSet::quadrants, ".#"
                               "#.", U'\u259E'},
        {SymbolSet::quadrants, "#."
                               ".#", U'\u259A'},
        {SymbolSet::quadrants, ".#"
                               "##", U'\u259F'},
        {SymbolSet::quadrants, "##"
                               "##", U'\u2588'},
        {SymbolSet::halves, "#"
                            ".", U'\u2580'},
        {SymbolSet::halves, "."
                            "#", U'\u2584'},
        {SymbolSet::sextants, "#."
                              ".."
                              "..", U'\U0001FB00'},
        {SymbolSet::sextants, ".."
                              "#."
                              "#.", U'\U0001FB13'},
        {SymbolSet::sextants, "#."
                              "#."
                              "#.", U'\u258C'},
        {SymbolSet::sextants, ".#"
                              "#."
                              "#.", U'\U0001FB14'},
        {SymbolSet::sextants, ".#"
                              ".#"
                              ".#", U'\u2590'},
        {SymbolSet::sextants, "##"
                              ".#"
                              ".#", U'\U0001FB28'},
        {SymbolSet::sextants, ".#"
                              "##"
                              "##", U'\U0001FB3B'},
        {SymbolSet::sextants, "##"
                              "##"
                              "##", U'\u2588'},
        // clang-format on
    };
    for (const auto& test : cases) {
        const int across = test.set == SymbolSet::halves ? 1 : 2;
        EXPECT_EQ(symbol_for(test.set, lit_of(test.picture, across)), test.character)
            << static_cast<int>(test.set) << " " << test.picture;
    }
}

}  // namespace
}  // namespace zorblane
