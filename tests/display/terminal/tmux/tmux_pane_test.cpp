// SPDX-License-Identifier: GPL-2.0-or-later
// Reading tmux's word on the program's pane: answers as tmux 3.3 gives them to the pane's
// format, written by hand for the layouts that decide where (and whether) a picture may go;
// asking the real tmux is the emulator tests'. How long the question may take is tried on a
// stand-in tmux first on PATH, a script that answers, fails or holds on far past the deadline.
#include "display/terminal/tmux/tmux_pane.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/scoped_variables.h"
#include "support/scratch_files.h"

namespace zorblane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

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

// Numbers no tmux gives: each in turn where tmux puts a position, a size or a count. None may
// overflow the sums that place the pane (top and status lines, left and width), and none may
// lead the picture to a cursor position off the terminal.
TEST(TmuxPane, IsNothingForANumberBeyondAnyWindow) {
    const struct {
        const char* what;
        const char* answer;
    } cases[] = {
        {"a top that overflows with the status lines",
         "1 1 1 1 0 5 top 0 2147483645 80 25 80 25 80 26 /dev/pts/1"},
        {"a left and width whose sum overflows",
         "1 1 1 1 0 on bottom 2147483647 0 2147483647 25 80 25 80 26 /dev/pts/1"},
        {"INT_MAX status lines", "1 1 1 1 0 2147483647 top 0 0 80 25 80 25 80 26 /dev/pts/1"},
        {"a client height beyond int",
         "1 1 1 1 0 on bottom 0 0 80 25 80 25 80 99999999999999999999 /dev/pts/1"},
        {"a huge client width", "1 1 1 1 0 on bottom 0 0 80 25 80 25 10001 26 /dev/pts/1"},
        {"negative status lines", "1 1 1 1 0 -1 top 0 0 80 25 80 25 80 26 /dev/pts/1"},
        {"a negative count of clients", "1 1 1 -2 0 on top 0 0 80 25 80 25 80 26 /dev/pts/1"},
        {"a sign before a number", "1 1 1 1 0 on top +1 0 80 25 80 25 80 26 /dev/pts/1"},
    };
    for (const auto& test : cases) EXPECT_FALSE(read_tmux_pane(test.answer)) << test.what;
    // The largest window tmux makes still places its pane.
    const auto largest =
        read_tmux_pane("1 1 1 1 0 5 top 0 9990 10000 5 10000 9995 10000 10000 /dev/pts/1");
    ASSERT_TRUE(largest);
    EXPECT_TRUE(largest->pictures);
    EXPECT_EQ(largest->row, 9995);
}

TEST(TmuxPassthrough, DoublesEveryEscapeInsideTmuxsString) {
    EXPECT_EQ(tmux_passthrough("\x1b[5;10H\x1bPq#1!200~\x1b\\"),
              "\x1bPtmux;\x1b\x1b[5;10H\x1b\x1bPq#1!200~\x1b\x1b\\\x1b\\");
    EXPECT_EQ(tmux_passthrough(""), "\x1bPtmux;\x1b\\");
}

// A tmux of the test's own first on PATH, and TMUX_PANE set, for as long as it lives.
class StandInTmux {
  public:
    StandInTmux(const std::string& name, const std::string& script)
        : variables_{{"PATH", stand_in_folder(name, script).string() + ":" + std::getenv("PATH")},
                     {"TMUX_PANE", "%7"}} {}

  private:
    static fs::path stand_in_folder(const std::string& name, const std::string& script) {
        const fs::path folder = testing::fresh_folder("tmux_pane", name);
        std::ofstream(folder / "tmux") << "#!/bin/sh\n" << script << "\n";
        fs::permissions(folder / "tmux", fs::perms::owner_all);
        return folder;
    }

    testing::ScopedVariables variables_;
};

constexpr const char* answer_line = "echo '1 1 1 1 0 on bottom 0 0 80 25 80 25 80 26 /dev/pts/1'";
// Far more than the question's deadline, far less than the stand-in's life.
constexpr auto well_past_the_deadline = 10s;

struct StandInCase {
    const char* name;
    const char* script;  // after the answer
    bool answered;
};

void PrintTo(const StandInCase& test, std::ostream* out) {
    *out << test.name;
}

class TmuxAsked : public ::testing::TestWithParam<StandInCase> {};

TEST_P(TmuxAsked, AnswersWithinTheDeadlineOrNotAtAll) {
    const StandInCase& test = GetParam();
    const StandInTmux tmux(test.name, std::string(answer_line) + "\n" + test.script);
    const auto started = std::chrono::steady_clock::now();
    const std::optional<TmuxPane> pane = ask_tmux_pane(100ms);
    EXPECT_LT(std::chrono::steady_clock::now() - started, well_past_the_deadline);
    EXPECT_EQ(pane.has_value(), test.answered);
    if (pane) {
        EXPECT_TRUE(pane->pictures) << pane->why;
    }
}

INSTANTIATE_TEST_SUITE_P(
    StandIns, TmuxAsked,
    ::testing::Values(
        // The pane is named, and the question is the one the format asks.
        StandInCase{"AnswersForThePaneNamed",
                    "[ \"$1 $2 $3 $4\" = 'display-message -p -t %7' ] || exit 1", true},
        StandInCase{"Fails", "exit 1", false},
        StandInCase{"KeepsItsOutputOpen", "exec sleep 30", false},
        StandInCase{"ClosesItsOutputThenRunsOn", "exec >&-; exec sleep 30", false}),
    [](const ::testing::TestParamInfo<StandInCase>& info) { return std::string(info.param.name); });

// A process tmux leaves behind holding its output (the stand-in's own child here) keeps the
// question from ending; at the deadline it goes with tmux, not on running.
TEST(TmuxAsked, EndsWhatTmuxLeftHoldingItsOutputAtTheDeadline) {
    const fs::path child_file = testing::fresh_folder("tmux_pane", "held_by_child_pid") / "child";
    const StandInTmux tmux("held_by_child",
                           "sleep 30 & echo $! >'" + child_file.string() + "'; exit 0");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(ask_tmux_pane(100ms));
    EXPECT_LT(std::chrono::steady_clock::now() - started, well_past_the_deadline);
    int child = 0;
    std::ifstream(child_file) >> child;
    ASSERT_GT(child, 0);
    // Killed, perhaps not yet reaped by whoever inherited it.
    const auto ended = [child] {
        const std::string status =
            testing::file_contents(fs::path("/proc") / std::to_string(child) / "stat");
        const std::size_t state = status.rfind(')');
        return status.empty() || (state != std::string::npos && status[state + 2] == 'Z');
    };
    const auto deadline = std::chrono::steady_clock::now() + well_past_the_deadline;
    while (!ended() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(ended()) << "tmux's child " << child << " runs on";
}

// The watch's answer, taken as a display would at its frames; nothing once it gave up.
std::optional<TmuxPane> watched_answer() {
    TmuxPaneWatch watch;
    watch.start();
    EXPECT_TRUE(watch.asking());
    const auto deadline = std::chrono::steady_clock::now() + well_past_the_deadline;
    while (watch.asking() && std::chrono::steady_clock::now() < deadline) {
        if (std::optional<TmuxPane> pane = watch.take()) return pane;
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_FALSE(watch.asking()) << "the watch never gave up";
    return std::nullopt;
}

TEST(TmuxPaneWatch, TakesTheAnswerOnceItHasCome) {
    const StandInTmux tmux("watch_answered", answer_line);
    const std::optional<TmuxPane> pane = watched_answer();
    ASSERT_TRUE(pane);
    EXPECT_TRUE(pane->pictures);
}

TEST(TmuxPaneWatch, GivesUpOnATmuxThatHoldsOn) {
    const StandInTmux tmux("watch_held", std::string(answer_line) + "\nexec >&-; exec sleep 30");
    EXPECT_FALSE(watched_answer());
}

}  // namespace
}  // namespace zorblane
