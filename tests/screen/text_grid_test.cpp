// SPDX-License-Identifier: GPL-2.0-or-later
// The text grid's cells and its scrolling window, on a small grid whose rows are told apart by
// their characters, so that a row moved to the wrong place shows.
#include "screen/text_grid.h"

#include <gtest/gtest.h>

namespace zorblane {
namespace {

TEST(TextGrid, ScrollsOnlyTheGivenRowsAndBlanksTheLastOfThem) {
    TextGrid grid(3, 4);
    for (int row = 1; row <= 4; ++row) grid.set(row, 2, {static_cast<std::uint8_t>('0' + row), 7});
    grid.scroll_up(1, 3, {' ', 0x1F});
    EXPECT_EQ(grid.at(1, 2).character, '2');
    EXPECT_EQ(grid.at(2, 2).character, '3');
    EXPECT_EQ(grid.at(3, 2), (Cell{' ', 0x1F}));
    EXPECT_EQ(grid.at(3, 3), (Cell{' ', 0x1F}));
    EXPECT_EQ(grid.at(4, 2).character, '4');
}

}  // namespace
}  // namespace zorblane
