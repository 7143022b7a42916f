// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal report from a fixture of answers: it shows them as they came and says what is
// chosen and why, options included.
#include "display/terminal/probe/terminal_report.h"

#include <gtest/gtest.h>

namespace zorblane {
namespace {

// Konsole 22.12 as it answers: sixels, kitty images without frame edits, its name.
TerminalProbe konsole() {
    TerminalProbe probe;
    probe.terminal = true;
    probe.environment.term = "xterm-256color";
    probe.environment.colorterm = "truecolor";
    probe.answered = "\x1bP>|Konsole 22.12.3\x1b\\\x1b_Gi=31;OK\x1b\\\x1b[?62;1;4c";
    probe.answers.version = "Konsole 22.12.3";
    probe.answers.kitty_graphics = true;
    probe.answers.device_attributes = std::vector<int>{1, 4};
    probe.answers.cell_width = 9;
    probe.answers.cell_height = 18;
    return probe;
}

void expect_lines(const std::string& report, const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        EXPECT_NE(report.find("\n  " + line + "\n"), std::string::npos) << line << " in\n"
                                                                        << report;
}

TEST(TerminalReport, ShowsTheAnswersAndWhatIsChosenFromThem) {
    expect_lines(
        describe_terminal(konsole(), {}),
        {"as sent: \\eP>|Konsole 22.12.3\\e\\\\\\e_Gi=31;OK\\e\\\\\\e[?62;1;4c",
         "name and version (XTVERSION): Konsole 22.12.3", "terminal: Konsole 22.12.3 (XTVERSION)",
         "kitty graphics: OK, frame edits unanswered",
         "picture: sixels (its device attributes offer sixels; it ignores kitty frame edits)",
         "colours: 24-bit (COLORTERM says so)", "cell: 9 x 18 pixels (the terminal's cell size)",
         "characters: UTF-8"});

    TerminalOptions asked;
    asked.graphics = TerminalGraphics::symbols;
    asked.colours = ColourDepth::indexed256;
    TerminalProbe latin1 = konsole();
    latin1.environment.codeset = "ISO-8859-1";
    expect_lines(describe_terminal(latin1, asked),
                 {"picture: block symbols (--terminal-graphics)",
                  "symbols: coloured spaces (the locale is not UTF-8)",
                  "colours: 256 (the cube and the greys, 16-255) (--terminal-colours)",
                  "characters: the locale's (ISO-8859-1)"});

    // VTE answers only the text area's pixels.
    TerminalProbe vte = konsole();
    vte.answers.cell_width.reset();
    vte.answers.cell_height.reset();
    vte.answers.text_area_width = 800;
    vte.answers.text_area_height = 475;
    expect_lines(describe_terminal(vte, {}),
                 {"cell: 10 x 19 pixels (the terminal's text area over its cells)"});

    // Emacs's term: its cursor reports alone, ASCII and a slow picture.
    TerminalProbe emacs;
    emacs.terminal = true;
    emacs.environment.term = "eterm-color";
    emacs.answers.cursor_row = 1;
    emacs.answers.cursor_column = 8;
    expect_lines(describe_terminal(emacs, {}),
                 {"terminal: Emacs term (TERM)",
                  "symbols: coloured spaces (Emacs's term shows a character split between its "
                  "reads as bytes: ASCII alone)",
                  "pictures: at most 10 a second (the terminal draws slowly)"});

    TerminalProbe piped;
    expect_lines(describe_terminal(piped, {}),
                 {"(none): standard input and output are not both a terminal: nothing was asked",
                  "picture: block symbols (it answered to no graphics)"});
}

// Inside tmux the answers read include the terminal outside's, which came through the
// passthrough: what is chosen is the probe's, which says why.
TEST(TerminalReport, SaysWhatWasFoundOfTmuxAndTheTerminalOutside) {
    TerminalProbe tmux;
    tmux.terminal = true;
    tmux.environment.term = "tmux-256color";
    tmux.environment.tmux = "/tmp/tmux-0/default,99,0";
    tmux.answers.version = "XTerm(379)";
    tmux.answers.device_attributes = std::vector<int>{1, 2, 4};
    TerminalFeatures shown = features_from(tmux.answers, tmux.environment);
    shown.sixels = false;
    shown.tmux_reason = "the pane is not the active one";
    tmux.features = shown;
    expect_lines(describe_terminal(tmux, {}),
                 {"terminal: tmux (TMUX)", "picture: block symbols (it answered to no graphics)",
                  "through tmux: the pane is not the active one"});
    shown.sixels = true;
    shown.tmux_reason = "sixels through the passthrough to XTerm outside";
    tmux.features = shown;
    expect_lines(describe_terminal(tmux, {}),
                 {"picture: sixels (its device attributes offer sixels)",
                  "through tmux: sixels through the passthrough to XTerm outside"});
}

// xterm -ti vt340 in a window larger than its largest sixel image: the report says what the
// display draws, the picture kept within the image, or block symbols where a cell is larger.
TEST(TerminalReport, SaysHowTheLargestSixelImageLimitsThePicture) {
    TerminalProbe xterm;
    xterm.terminal = true;
    xterm.environment.term = "xterm";
    xterm.answers.version = "XTerm(379)";
    xterm.answers.device_attributes = std::vector<int>{1, 2, 4};
    xterm.answers.cell_width = 9;
    xterm.answers.cell_height = 18;
    xterm.answers.sixel_width = 1000;
    xterm.answers.sixel_height = 1000;
    xterm.size = {192, 73, 1728, 1314};
    expect_lines(
        describe_terminal(xterm, {}),
        {"picture: sixels (its device attributes offer sixels)",
         "largest sixel image: 1000 x 1000 pixels, the picture kept to 999 x 756 of 1728 x "
         "1296 pixels"});
    xterm.size = {80, 25, 720, 450};
    expect_lines(describe_terminal(xterm, {}), {"largest sixel image: 1000 x 1000 pixels"});

    xterm.answers.sixel_width = 4;
    xterm.answers.sixel_height = 4;
    TerminalOptions forced;
    forced.graphics = TerminalGraphics::sixel;
    for (const TerminalOptions& options : {TerminalOptions{}, forced}) {
        expect_lines(describe_terminal(xterm, options),
                     {"picture: block symbols (the largest sixel image is smaller than a cell)",
                      "largest sixel image: 4 x 4 pixels, smaller than a cell: block symbols "
                      "instead"});
    }
}

}  // namespace
}  // namespace zorblane

namespace zorblane {
namespace {

// The link as the report measured it: the round trip, the rate and the frames in flight it
// allows; a terminal that answered nothing is not paced, and one whose rate could not be
// measured starts with the first window.
TEST(TerminalReport, ShowsTheLinksRoundTripRateAndFramesInFlight) {
    using namespace std::chrono_literals;
    TerminalProbe far = konsole();
    far.features = TerminalFeatures{};
    far.features->answered = true;
    far.features->round_trip = 150ms;
    const auto start = PicturePacing::Clock::now();
    LinkEstimate link;
    link.add_round_trip(150ms, start);
    link.add_delivery_rate(1e6, start);
    far.link.emplace(0, link);
    expect_lines(
        describe_terminal(far, {}),
        {"round trip: 150.0 ms", "delivery rate: 1.00 MB/s (at least: measured over a second)",
         "frames in flight: as many as fit in 200 KB (what the link delivers in its round "
         "trip and 50.0 ms)"});
    far.link.reset();
    expect_lines(
        describe_terminal(far, {}),
        {"delivery rate: not measured",
         "frames in flight: one, or any that add up to 16 KB, until the rate is measured"});
    far.features->round_trip.reset();
    expect_lines(describe_terminal(far, {}),
                 {"round trip: not measured (no answer): the picture is not paced"});
}

}  // namespace
}  // namespace zorblane
