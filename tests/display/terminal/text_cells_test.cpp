// Text screens as terminal cells.
#include "display/terminal/text_cells.h"

#include <gtest/gtest.h>

#include "screen/vga_adapter.h"

namespace zorblane {
namespace {

TEST(TextCells, ShowCodePage437AsUnicodeWithTheAttributeColours) {
    VgaAdapter adapter;
    adapter.set_color(14, 1);
    adapter.print_item(
        "\x01\xDB"
        "A");
    adapter.set_color(7, 0);
    adapter.print_item("b");
    const CellGrid grid = text_cells(adapter.view(), 80, 25);
    EXPECT_EQ(grid.at(0, 0).character, U'\u263A');
    EXPECT_EQ(grid.at(0, 1).character, U'\u2588');
    EXPECT_EQ(grid.at(0, 2).character, U'A');
    EXPECT_EQ(grid.at(0, 2).foreground, TerminalColour::of({255, 255, 85}, 14));
    EXPECT_EQ(grid.at(0, 2).background, TerminalColour::of({0, 0, 170}, 1));
    EXPECT_EQ(grid.at(0, 3).foreground, TerminalColour::of({170, 170, 170}, 7));
    EXPECT_EQ(grid.at(0, 3).background, TerminalColour::none())
        << "black is the terminal's own background";
}

TEST(TextCells, ShowOnlyWhatFitsASmallerTerminal) {
    VgaAdapter adapter;
    const CellGrid grid = text_cells(adapter.view(), 50, 10);
    EXPECT_EQ(grid.columns(), 50);
    EXPECT_EQ(grid.rows(), 10);
    EXPECT_EQ(text_cells(adapter.view(), 200, 60).columns(), 80);
}

}  // namespace
}  // namespace zorblane
