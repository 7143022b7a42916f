// SPDX-License-Identifier: GPL-2.0-or-later
// Colours as Debian's terminfo entries state them: the real entries of ncurses-term, read as the
// program reads them, rather than made-up ones.
#include "display/terminal/probe/terminfo_colours.h"

#include <gtest/gtest.h>

namespace zorblane {
namespace {

TEST(TerminfoColours, ReadColoursAndTwentyFourBitColourFromTheEntry) {
    const struct {
        const char* term;
        int colours;
        bool direct;
    } cases[] = {
        {"xterm", 8, false},  {"xterm-256color", 256, false},
        {"screen", 8, false}, {"xterm-direct", 16777216, true},  // RGB as a flag
        {"vt100", -1, false}, {"no-such-terminal", -1, false},
        {"", -1, false},
    };
    for (const auto& test : cases) {
        const TerminfoColours colours = terminfo_colours(test.term);
        EXPECT_EQ(colours.colours, test.colours) << test.term;
        EXPECT_EQ(colours.direct, test.direct) << test.term;
    }
}

}  // namespace
}  // namespace zorblane
