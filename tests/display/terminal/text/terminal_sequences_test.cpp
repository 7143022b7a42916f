// SPDX-License-Identifier: GPL-2.0-or-later
// The cursor move, the one sequence with numbers in it: counted from 0 here, from 1 on the wire.
#include "display/terminal/text/terminal_sequences.h"

#include <gtest/gtest.h>

namespace zorblane {
namespace {

TEST(TerminalSequences, MoveTheCursorCountingFromOneOnTheWire) {
    EXPECT_EQ(sequences::cursor_to(0, 0), "\x1b[1;1H");
    EXPECT_EQ(sequences::cursor_to(24, 79), "\x1b[25;80H");
}

}  // namespace
}  // namespace zorblane
