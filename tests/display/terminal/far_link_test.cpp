// SPDX-License-Identifier: GPL-2.0-or-later
// The program over ssh -t from far away, seen where the user sits: it runs on a pseudo-terminal
// behind a link of a given round trip and rate (support/far_link), with a scripted xterm or
// kitty at the far end (support/far_terminal) that answers as the real ones do and types 5 at the
// prompt, then Escape after 1.5 s of animation (and first, on a far link, the four round trips
// in which the pacing finds the link, left out of the figures). Each case of a table of links and
// emulators checks what the user would notice: a beep or a start or end that nobody typed, answers
// that were not taken (the report, the picture's kind), frames that arrive too seldom, and a
// farewell that keeps them waiting after Escape. The bounds are wide margins on what a good link
// gives (150 ms at 1 MB/s: 60 frames a second and the farewell within 100 ms of the round trip;
// with no delay 70 frames and 2-20 ms), not speed measurements: scripts/bench measures those.
#include "support/far_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/far_terminal.h"
#include "support/pty_program.h"

namespace zorblane {
namespace {

using namespace std::chrono_literals;
using testing::FarArrivals;
using testing::FarEmulator;
using testing::FarLink;
using testing::FarTerminal;
using testing::FarTerminalSetup;
using testing::LinkClock;
using testing::LinkShape;
using testing::PtyProgram;

constexpr double unlimited = 0, one_megabyte = 1'000'000, hundred_kilobytes = 100'000;
// A relay that sends each byte of what the terminal answers on its own, 45 to 60 ms apart.
constexpr LinkShape byte_by_byte{0ms, 0, 1, 45ms, 60ms};

enum class Picture { sixels, kitty, symbols };

struct LinkCase {
    const char* name;
    FarEmulator emulator;
    std::chrono::milliseconds round_trip;
    double bytes_per_second;
    const char* graphics;  // the --terminal-graphics given
    Picture picture;       // what arrives
    double least_frames_per_second;
};

std::ostream& operator<<(std::ostream& out, const LinkCase& link) {
    return out << link.name;
}

LinkShape shape_of(const LinkCase& link) {
    LinkShape shape;
    shape.round_trip = link.round_trip;
    shape.bytes_per_second = link.bytes_per_second;
    return shape;
}

struct LinkRun {
    FarArrivals arrivals;
    FarLink::Outcome outcome;
    int status;
};

// The program with these arguments behind the link, the far terminal's script played through.
LinkRun run_over(FarEmulator emulator, const LinkShape& shape, std::vector<std::string> arguments) {
    FarTerminalSetup setup;
    setup.emulator = emulator;
    setup.settle = shape.round_trip + 300ms;
    // A far link's first round trips find its rate: counted apart, a second's animation after.
    const auto warm_up = 4 * shape.round_trip;
    setup.animation = warm_up + 1500ms;
    arguments.insert(arguments.begin(), ZORBLANE_BINARY);
    PtyProgram program(arguments, setup.columns, setup.rows,
                       {testing::term_of(emulator), setup.columns * 8, setup.rows * 16});
    FarTerminal terminal(setup);
    FarLink link(program, shape);
    const auto outcome = link.run(terminal, LinkClock::now() + 40s);
    FarArrivals arrivals = terminal.arrivals();
    arrivals.warm_up = warm_up;
    return {arrivals, outcome, program.wait_for_exit(5s)};
}

std::string figures(const FarArrivals& arrivals) {
    using testing::FarScript;
    return std::to_string(arrivals.frames_per_second()) + " frames/s (" +
           std::to_string(arrivals.frames_per_second(FarScript::player)) +
           " pictures/s), Escape to farewell " +
           std::to_string(arrivals.end_to_farewell().count()) + " ms, largest gap " +
           std::to_string(arrivals.largest_gap().count()) + " ms, " +
           std::to_string(arrivals.long_gaps()) + " long gaps, " + std::to_string(arrivals.bytes) +
           " bytes";
}

// Nothing the terminal sent was taken for a key: no beep at the prompt, no start before 5 was
// typed, no end before Escape; and the run ended as Escape ends it.
void expect_no_phantom_key(const LinkRun& run) {
    const FarArrivals& arrivals = run.arrivals;
    EXPECT_EQ(run.outcome, FarLink::Outcome::done) << "the farewell never arrived";
    EXPECT_EQ(arrivals.bells_before_animation, 0) << "the prompt beeped";
    EXPECT_FALSE(arrivals.started_by_itself) << "the demo started before 5 was typed";
    EXPECT_FALSE(arrivals.ended_by_itself) << "the demo ended before Escape was typed";
    EXPECT_EQ(run.status, 0);
}

class FarLinkAnimation : public ::testing::TestWithParam<LinkCase> {};

TEST_P(FarLinkAnimation, KeepsFramesComingAndEndsSoonAfterEscape) {
    const LinkCase& link = GetParam();
    const LinkRun run =
        run_over(link.emulator, shape_of(link),
                 {"--display=terminal", std::string("--terminal-graphics=") + link.graphics});
    const FarArrivals& arrivals = run.arrivals;
    SCOPED_TRACE(figures(arrivals));
    RecordProperty("far_end", figures(arrivals));
    expect_no_phantom_key(run);
    // The answers were taken: the picture is the one they choose.
    switch (link.picture) {
        case Picture::sixels:
            EXPECT_GT(arrivals.sixel_images, 10);
            break;
        case Picture::kitty:
            EXPECT_GT(arrivals.kitty_images, 10);
            break;
        case Picture::symbols:
            EXPECT_EQ(arrivals.sixel_images + arrivals.kitty_images, 0);
            break;
    }
    EXPECT_GE(arrivals.frames_per_second(), link.least_frames_per_second);
    const auto farewell = arrivals.end_to_farewell();
    EXPECT_GE(farewell.count(), 0);
    EXPECT_LE(farewell, link.round_trip + 400ms);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Links, FarLinkAnimation, ::testing::Values(
    LinkCase{"vt340_near", FarEmulator::xterm_vt340, 0ms, unlimited, "auto", Picture::sixels, 50},
    LinkCase{"vt340_50ms", FarEmulator::xterm_vt340, 50ms, unlimited, "auto", Picture::sixels, 50},
    LinkCase{"vt340_150ms_1MBps", FarEmulator::xterm_vt340, 150ms, one_megabyte, "auto",
             Picture::sixels, 45},
    LinkCase{"vt340_300ms_1MBps", FarEmulator::xterm_vt340, 300ms, one_megabyte, "auto",
             Picture::sixels, 35},
    LinkCase{"vt340_150ms_100KBps", FarEmulator::xterm_vt340, 150ms, hundred_kilobytes, "auto",
             Picture::sixels, 2},
    LinkCase{"kitty_near", FarEmulator::kitty, 0ms, unlimited, "auto", Picture::kitty, 50},
    LinkCase{"kitty_150ms_1MBps", FarEmulator::kitty, 150ms, one_megabyte, "auto", Picture::kitty,
             45},
    LinkCase{"kitty_300ms_1MBps", FarEmulator::kitty, 300ms, one_megabyte, "auto", Picture::kitty,
             35},
    LinkCase{"kitty_150ms_100KBps", FarEmulator::kitty, 150ms, hundred_kilobytes, "auto",
             Picture::kitty, 2},
    LinkCase{"xterm_near", FarEmulator::xterm, 0ms, unlimited, "auto", Picture::symbols, 50},
    LinkCase{"xterm_150ms_1MBps", FarEmulator::xterm, 150ms, one_megabyte, "auto",
             Picture::symbols, 40},
    LinkCase{"xterm_300ms_100KBps", FarEmulator::xterm, 300ms, hundred_kilobytes, "auto",
             Picture::symbols, 2},
    LinkCase{"xterm_sixels_forced_150ms_100KBps", FarEmulator::xterm, 150ms, hundred_kilobytes,
             "sixel", Picture::sixels, 2}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct SplitCase {
    const char* name;
    FarEmulator emulator;
    std::chrono::milliseconds round_trip;
};

std::ostream& operator<<(std::ostream& out, const SplitCase& split) {
    return out << split.name;
}

class FarLinkSplitAnswers : public ::testing::TestWithParam<SplitCase> {};

TEST_P(FarLinkSplitAnswers, TakeNoByteOfAnAnswerForAKey) {
    LinkShape shape = byte_by_byte;
    shape.round_trip = GetParam().round_trip;
    const LinkRun run = run_over(GetParam().emulator, shape, {"--display=terminal"});
    SCOPED_TRACE(figures(run.arrivals));
    RecordProperty("far_end", figures(run.arrivals));
    expect_no_phantom_key(run);
}

INSTANTIATE_TEST_SUITE_P(Relays, FarLinkSplitAnswers,
                         ::testing::Values(SplitCase{"vt340_near", FarEmulator::xterm_vt340, 0ms},
                                           SplitCase{"kitty_150ms", FarEmulator::kitty, 150ms},
                                           SplitCase{"xterm_300ms", FarEmulator::xterm, 300ms}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReportCase {
    const char* name;
    FarEmulator emulator;
    std::chrono::milliseconds round_trip;
    std::vector<std::string> lines;  // in the report
};

std::ostream& operator<<(std::ostream& out, const ReportCase& report) {
    return out << report.name;
}

class FarLinkReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(FarLinkReport, TakesEveryAnswerThatComesBackInTheRoundTrip) {
    LinkShape shape;
    shape.round_trip = GetParam().round_trip;
    const LinkRun run = run_over(GetParam().emulator, shape, {"--terminal-report"});
    EXPECT_EQ(run.outcome, FarLink::Outcome::output_ended);
    EXPECT_EQ(run.status, 0);
    for (const std::string& line : GetParam().lines)
        EXPECT_NE(run.arrivals.text.find(line), std::string::npos) << "no \"" << line << "\" in\n"
                                                                   << run.arrivals.text;
}

const std::vector<std::string> vt340_report = {
    "terminal: XTerm 379 (XTVERSION)", "picture: sixels", "cursor: row 1, column 1",
    "cell: 8 x 16 pixels (the terminal's cell size)", "largest sixel image: 1000 x 1000 pixels"};
const std::vector<std::string> kitty_report = {"terminal: kitty 0.26.5 (XTVERSION)",
                                               "picture: kitty graphics",
                                               "frame edits OK",
                                               "synchronized output: used",
                                               "keys: kitty keyboard protocol",
                                               "cursor: row 1, column 1"};
const std::vector<std::string> xterm_report = {"terminal: XTerm 379 (XTVERSION)",
                                               "picture: block symbols", "cursor: row 1, column 1",
                                               "colours: 24-bit"};

INSTANTIATE_TEST_SUITE_P(
    RoundTrips, FarLinkReport,
    ::testing::Values(ReportCase{"vt340_near", FarEmulator::xterm_vt340, 0ms, vt340_report},
                      ReportCase{"vt340_150ms", FarEmulator::xterm_vt340, 150ms, vt340_report},
                      ReportCase{"vt340_300ms", FarEmulator::xterm_vt340, 300ms, vt340_report},
                      ReportCase{"kitty_near", FarEmulator::kitty, 0ms, kitty_report},
                      ReportCase{"kitty_300ms", FarEmulator::kitty, 300ms, kitty_report},
                      ReportCase{"xterm_150ms", FarEmulator::xterm, 150ms, xterm_report}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorblane
