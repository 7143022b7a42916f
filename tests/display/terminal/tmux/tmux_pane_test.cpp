// SPDX-License-Identifier: GPL-2.0-or-later
// Reading tmux's word on the program's pane: answers as tmux 3.3 gives them to the pane's
// format, written by hand for the layouts that decide where (and whether) a picture may go;
// asking the real tmux is the emulator tests'.
#include "display/terminal/tmux/tmux_pane.h"

#include <gtest/gtest.h>

namespace zorblane {
namespace {

struct PaneCase {
    const char* name;
    // allow-passthrough, pane active, window active, clients showing the window, in a mode,
    // status, its position, pane left, top, width, height, window width, height, client width,
    // height, client's terminal
    const char* answer;
    bool pictures, active;
    int row, column;
    const char* why;  // a part of the reason given
};

void PrintTo(const PaneCase& test, std::ostream* out) {
    *out << test.name;
}

class TmuxPanes : public ::testing::TestWithParam<PaneCase> {};

TEST_P(TmuxPanes, SayWherePicturesGoOnTheTerminalOutsideOrWhyNone) {
    const PaneCase& test = GetParam();
    const std::optional<TmuxPane> pane = read_tmux_pane(test.answer);
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->pictures, test.pictures);
    EXPECT_EQ(pane->active, test.active);
    EXPECT_EQ(pane->client, "/dev/pts/1") << "the client, to tell another one that attaches";
    if (test.pictures) {
        EXPECT_EQ(pane->row, test.row);
        EXPECT_EQ(pane->column, test.column);
    }
    EXPECT_NE(pane->why.find(test.why), std::string::npos) << pane->why;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, TmuxPanes,
    ::testing::Values(
        PaneCase{"AloneWithTheStatusBelow",
                 "1 1 1 1 0 on bottom 0 0 80 25 80 25 80 26 /dev/pts/1\n", true, true, 0, 0,
                 "row 1, column 1"},
        // Two status lines above shift the window down by two rows.
        PaneCase{"RightAndBelowWithTheStatusAbove",
                 "on 1 1 1 0 2 top 30 10 50 15 80 25 80 27 /dev/pts/1", true, true, 12, 30,
                 "row 13, column 31"},
        PaneCase{"NotActiveStillShown", "1 0 1 1 0 off bottom 41 0 39 25 80 25 80 25 /dev/pts/1",
                 true, false, 0, 41, "column 42"},
        PaneCase{"PassthroughOff", "0 1 1 1 0 on bottom 0 0 80 25 80 25 80 26 /dev/pts/1", false,
                 true, 0, 0, "allow-passthrough is off"},
        PaneCase{"TwoClients", "1 1 1 2 0 on bottom 0 0 80 25 80 25 80 26 /dev/pts/1", false, true,
                 0, 0, "2 clients show the window"},
        PaneCase{"InCopyMode", "1 1 1 1 1 on bottom 0 0 80 25 80 25 80 26 /dev/pts/1", false, true,
                 0, 0, "in a mode"},
        // A window sized for a larger client is shown in part: where it starts is unknown.
        PaneCase{"WindowLargerThanTheTerminal",
                 "1 1 1 1 0 on bottom 0 0 120 40 120 40 80 26 /dev/pts/1", false, true, 0, 0,
                 "larger"}),
    [](const ::testing::TestParamInfo<PaneCase>& info) { return std::string(info.param.name); });

TEST(TmuxPane, IsNothingForAnAnswerOfAnotherForm) {
    for (const char* answer :
         {"", "1 1 1 1 0 on bottom 0 0 80 25 80 25 80", "1 1 1 1 0 on bottom 0 0 80 25 80 25 80 x",
          "1 1 1 1 0 on bottom 0 -1 80 25 80 25 80 26 /dev/pts/1",
          "1 1 1 1 0 maybe bottom 0 0 80 25 80 25 80 26 /dev/pts/1",
          "1 1 1 1 0 on bottom 0 0 80 25 80 25 80 26 /dev/pts/1 extra"})
        EXPECT_FALSE(read_tmux_pane(answer)) << answer;
}

TEST(TmuxPassthrough, DoublesEveryEscapeInsideTmuxsString) {
    EXPECT_EQ(tmux_passthrough("\x1b[5;10H\x1bPq#1!200~\x1b\\"),
              "\x1bPtmux;\x1b\x1b[5;10H\x1b\x1bPq#1!200~\x1b\x1b\\\x1b\\");
    EXPECT_EQ(tmux_passthrough(""), "\x1bPtmux;\x1b\\");
}

}  // namespace
}  // namespace zorblane
