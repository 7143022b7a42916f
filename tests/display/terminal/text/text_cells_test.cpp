// SPDX-License-Identifier: GPL-2.0-or-later
// Text screens as terminal cells: an adapter driven by hand, its cells compared with the
// characters and colours worked out from code page 437 and the VGA's palette.
#include "display/terminal/text/text_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/vga_adapter.h"

namespace zorblane {
namespace {

// Fills a VgaAdapter through its own print, colour and locate calls, turns its view into a grid
// for a terminal of a given size, and checks cells by row and column. With Surroundings::monitor
// the cells beyond the text are black; with Surroundings::terminal they equal a default
// TerminalCell. lay_out_text takes the same view, but also wraps rows and reports the cursor, and
// at 80 by 25 it must give the same cells as text_cells. Positions given to locate count from 1,
// those in the grid from 0.
const TerminalColour black = TerminalColour::of({0, 0, 0}, 0);

TEST(TextCells, ShowCodePage437AsUnicodeWithTheAttributeColoursBlackIncluded) {
    VgaAdapter adapter;
    adapter.set_color(14, 1);
    // The literal is in two parts because a hex escape takes in every hex digit that follows:
    // joined, \xDBA would be one escape too large for a char.
    adapter.print_item(
        "\x01\xDB"
        "A");
    // A new colour applies to what is printed next, so column 2 keeps 14 on 1 while the b in
    // column 3 gets 7 on 0.
    adapter.set_color(7, 0);
    adapter.print_item("b");
    const CellGrid grid = text_cells(adapter.view(), 80, 25, Surroundings::monitor);
    EXPECT_EQ(grid.at(0, 0).character, U'\u263A');
    EXPECT_EQ(grid.at(0, 1).character, U'\u2588');
    EXPECT_EQ(grid.at(0, 2).character, U'A');
    EXPECT_EQ(grid.at(0, 2).foreground, TerminalColour::of({255, 255, 85}, 14));
    EXPECT_EQ(grid.at(0, 2).background, TerminalColour::of({0, 0, 170}, 1));
    EXPECT_EQ(grid.at(0, 3).foreground, TerminalColour::of({170, 170, 170}, 7));
    EXPECT_EQ(grid.at(0, 3).background, black) << "light grey on the VGA's black";
    EXPECT_EQ(grid.at(24, 79).background, black) << "a blank cell";
}

TEST(TextCells, FillATerminalOfAnySizeBlackWhileTheDemoRuns) {
    VgaAdapter adapter;
    adapter.print_line("x");
    const CellGrid small = text_cells(adapter.view(), 50, 10, Surroundings::monitor);
    EXPECT_EQ(small.columns(), 50);
    EXPECT_EQ(small.rows(), 10);
    EXPECT_EQ(small.at(0, 0).character, U'x');
    const CellGrid large = text_cells(adapter.view(), 200, 60, Surroundings::monitor);
    // A wrong size ends the test here, before the loop reads cells such as (59, 199) that exist
    // only in a grid this large.
    ASSERT_EQ(large.columns(), 200);
    ASSERT_EQ(large.rows(), 60);
    // Just right of the 80 columns, just below the 25 rows, and the far corner.
    for (const auto& [row, column] : {std::pair{0, 80}, {25, 0}, {59, 199}}) {
        EXPECT_EQ(large.at(row, column), (TerminalCell{U' ', TerminalColour::none(), black}))
            << row << ", " << column;
    }
}

TEST(TextCells, LeaveTheTextAsTheDemoLeftItAndTheRestToTheTerminal) {
    VgaAdapter adapter;
    adapter.set_color(14, 0);
    adapter.print_line(" THANX");
    adapter.set_color(7, 1);
    // Row 3, column 4 is grid cell (2, 3), so the two blue blanks fill columns 3 and 4, and row 1
    // between the texts stays empty.
    adapter.locate(3, 4);
    adapter.print_item("  ");  // blanks on blue show something
    const CellGrid grid = text_cells(adapter.view(), 100, 30, Surroundings::terminal);
    const TerminalCell own;
    EXPECT_EQ(grid.at(0, 0), (TerminalCell{U' ', TerminalColour::none(), black}))
        << "the farewell's leading blank";
    EXPECT_EQ(grid.at(0, 1).foreground, TerminalColour::of({255, 255, 85}, 14));
    EXPECT_EQ(grid.at(0, 5).background, black);
    EXPECT_EQ(grid.at(0, 6), own) << "right of the text";
    EXPECT_EQ(grid.at(1, 0), own) << "an empty row above the last text";
    EXPECT_EQ(grid.at(2, 2), (TerminalCell{U' ', TerminalColour::none(), black}))
        << "a row's text begins at column 1";
    EXPECT_EQ(grid.at(2, 3).background, TerminalColour::of({0, 0, 170}, 1));
    EXPECT_EQ(grid.at(2, 4).background, TerminalColour::of({0, 0, 170}, 1));
    EXPECT_EQ(grid.at(2, 5), own);
    EXPECT_EQ(grid.at(29, 99), own) << "beyond the text screen";
}

// The intro's layout: three text rows indented by 21 blanks and more, the cursor after the
// prompt.
VgaAdapter intro_screen() {
    VgaAdapter adapter;
    // The leading blank lands in grid column 20 and the first letter in column 21, hence 21
    // blanks. The prompt starts at grid column 24 without a leading blank, so it keeps 3 blanks
    // once the shared 21 are gone.
    adapter.locate(4, 21);
    adapter.print_item(" This is a test banner");  // 22 characters
    adapter.locate(5, 21);
    adapter.print_item(" Coded by: someone");
    adapter.locate(7, 25);
    adapter.print_item("Please input (1 to 9):");  // 22 characters, the cursor after it
    return adapter;
}

// Trailing blanks are dropped, so an empty row gives an empty string, while leading ones stay to
// show the indent. The cast to char suits only ASCII text, which is what the intro screen holds.
std::string row_text(const CellGrid& grid, int row) {
    std::string text;
    for (int column = 0; column < grid.columns(); ++column)
        text += static_cast<char>(grid.at(row, column).character);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

TEST(TextLayout, WrapsRowsOnANarrowTerminalAndKeepsTheCursorsRowOnAShortOne) {
    VgaAdapter adapter = intro_screen();
    const struct {
        const char* name;
        int columns, rows;
        std::vector<std::string> shown;
        int cursor_row, cursor_column;
    } cases[] = {
        // The indent all rows share (21 blanks) goes; each row wraps at the width, after a blank.
        {"20 x 12",
         20,
         12,
         {"", "", "", "This is a test", "banner", "Coded by: someone", "", "   Please input (1",
          "to 9):"},
         8,
         6},
        // Too short: blank rows at the top go first, then the top rows.
        {"20 x 5",
         20,
         5,
         {"banner", "Coded by: someone", "", "   Please input (1", "to 9):"},
         4,
         6},
        // A word longer than the width is cut.
        {"8 x 2", 8, 2, {"(1 to", "9):"}, 1, 3},
        {"30 x 4",
         30,
         4,
         {"This is a test banner", "Coded by: someone", "", "   Please input (1 to 9):"},
         3,
         25},
    };
    // The blank a row breaks after counts towards its width. At 8 columns "input (1" already fills
    // a row, so the break falls after "input", and the last two rows become "(1 to" and "9):".
    for (const auto& test : cases) {
        const TextLayout layout =
            lay_out_text(adapter.view(), test.columns, test.rows, Surroundings::monitor);
        ASSERT_EQ(layout.cells.columns(), test.columns);
        ASSERT_EQ(layout.cells.rows(), test.rows);
        for (int row = 0; row < test.rows; ++row) {
            // Rows past the listed ones must be blank: the 20 x 12 case lists 9 rows, so rows 9 to
            // 11 are compared with an empty string.
            const std::string expected = row < static_cast<int>(test.shown.size())
                                             ? test.shown[static_cast<std::size_t>(row)]
                                             : "";
            EXPECT_EQ(row_text(layout.cells, row), expected) << test.name << ", row " << row;
        }
        EXPECT_EQ(layout.cursor_row, test.cursor_row) << test.name;
        EXPECT_EQ(layout.cursor_column, test.cursor_column) << test.name;
        EXPECT_EQ(layout.cells.at(0, test.columns - 1).background, black) << test.name;
    }
    const TextLayout whole = lay_out_text(adapter.view(), 80, 25, Surroundings::monitor);
    EXPECT_EQ(whole.cells, text_cells(adapter.view(), 80, 25, Surroundings::monitor))
        << "a terminal as large as the screen shows it as it is";
    // Without wrapping the indent stays: the prompt starts at grid column 24 and has 22
    // characters, which puts the cursor at column 46.
    EXPECT_EQ(whole.cursor_row, 6);
    EXPECT_EQ(whole.cursor_column, 46);
}

}  // namespace
}  // namespace zorblane
