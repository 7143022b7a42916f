// SPDX-License-Identifier: GPL-2.0-or-later
// Text screens as terminal cells.
#include "display/terminal/text_cells.h"

#include <gtest/gtest.h>

#include "screen/vga_adapter.h"

namespace zorblane {
namespace {

// Prints to a VgaAdapter, converts its view with text_cells for a terminal of a chosen size, and
// compares single cells with the expected characters and colours. The Surroundings argument
// decides what the cells beyond the text become: black for monitor, a default TerminalCell for
// terminal. Each test has an adapter of its own, so no text or colour carries over between them.
const TerminalColour black = TerminalColour::of({0, 0, 0}, 0);

TEST(TextCells, ShowCodePage437AsUnicodeWithTheAttributeColoursBlackIncluded) {
    VgaAdapter adapter;
    adapter.set_color(14, 1);
    adapter.print_item(
        "\x01\xDB"
        "A");
    adapter.set_color(7, 0);
    // Printed straight after the three characters on the same row, so it lands in column 3 with
    // the new colours.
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
    // The size must hold before the loop below reads cells up to (59, 199).
    ASSERT_EQ(large.columns(), 200);
    ASSERT_EQ(large.rows(), 60);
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
    adapter.locate(3, 4);
    adapter.print_item("  ");  // blanks on blue show something
    const CellGrid grid = text_cells(adapter.view(), 100, 30, Surroundings::terminal);
    // A default cell is the expected value wherever the text leaves the terminal alone; it has to
    // differ from a black blank for the checks below to tell the two apart.
    const TerminalCell own;
    EXPECT_EQ(grid.at(0, 0), (TerminalCell{U' ', TerminalColour::none(), black}))
        << "the farewell's leading blank";
    EXPECT_EQ(grid.at(0, 1).foreground, TerminalColour::of({255, 255, 85}, 14));
    EXPECT_EQ(grid.at(0, 5).background, black);
    // The text takes columns 0 to 5, its leading blank included, so column 6 is the first one past
    // it.
    EXPECT_EQ(grid.at(0, 6), own) << "right of the text";
    EXPECT_EQ(grid.at(1, 0), own) << "an empty row above the last text";
    EXPECT_EQ(grid.at(2, 2), (TerminalCell{U' ', TerminalColour::none(), black}))
        << "a row's text begins at column 1";
    // locate(3, 4) counts from 1, so the blue blanks are at columns 3 and 4 of grid row 2.
    EXPECT_EQ(grid.at(2, 3).background, TerminalColour::of({0, 0, 170}, 1));
    EXPECT_EQ(grid.at(2, 4).background, TerminalColour::of({0, 0, 170}, 1));
    EXPECT_EQ(grid.at(2, 5), own);
    EXPECT_EQ(grid.at(29, 99), own) << "beyond the text screen";
}

}  // namespace
}  // namespace zorblane
