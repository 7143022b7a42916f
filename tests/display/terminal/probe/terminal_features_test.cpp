// SPDX-License-Identifier: GPL-2.0-or-later
// Reading a terminal's features from its answers and its environment: answers as terminals give
// them (xterm, kitty, Konsole, the Linux console) and environments, multiplexers' among them,
// written as tables by hand; the real terminals are the emulator tests'.
#include "display/terminal/probe/terminal_features.h"

#include <gtest/gtest.h>

namespace zorblane {
namespace {

TerminalEnvironment environment(std::string term, std::string colorterm = "",
                                std::string program = "", std::string vte = "",
                                std::string xterm = "") {
    TerminalEnvironment result;
    result.term = std::move(term);
    result.colorterm = std::move(colorterm);
    result.term_program = std::move(program);
    result.vte_version = std::move(vte);
    result.xterm_version = std::move(xterm);
    return result;
}

// Inside a multiplexer, which keeps the outer terminal's variables.
TerminalEnvironment inside(std::string term, std::string tmux, std::string sty,
                           TerminfoColours terminfo = {8, false}) {
    TerminalEnvironment result = environment(std::move(term), "truecolor", "", "", "379");
    result.tmux = std::move(tmux);
    result.sty = std::move(sty);
    result.terminfo = terminfo;
    return result;
}

TerminalEnvironment with_terminfo(std::string term, TerminfoColours terminfo) {
    TerminalEnvironment result = environment(std::move(term));
    result.terminfo = terminfo;
    return result;
}

TEST(TerminalFeatures, ComeFromTheAnswers) {
    TerminalAnswers answers;
    answers.device_attributes = std::vector<int>{1, 2, 4, 6};
    answers.synchronized_output = 2;
    answers.kitty_keyboard_flags = 0;
    answers.cell_width = 9;
    answers.cell_height = 18;
    answers.sixel_width = 1000;
    answers.sixel_height = 800;
    const TerminalFeatures features = features_from(answers, {});
    EXPECT_EQ(features.largest_sixel_image.width, 1000);
    EXPECT_EQ(features.largest_sixel_image.height, 800);
    EXPECT_TRUE(features.answered);
    EXPECT_TRUE(features.sixels);
    EXPECT_TRUE(features.synchronized_output);
    EXPECT_TRUE(features.kitty_keyboard);
    EXPECT_FALSE(features.kitty_graphics);
    EXPECT_EQ(features.cell.width, 9);
    EXPECT_EQ(features.cell.height, 18);

    TerminalAnswers silent;
    const TerminalFeatures none = features_from(silent, {});
    EXPECT_FALSE(none.answered);
    EXPECT_FALSE(none.sixels);
    EXPECT_FALSE(none.synchronized_output);
    EXPECT_EQ(none.colours, ColourDepth::ansi16);
    EXPECT_EQ(none.largest_sixel_image.width, 0) << "no limit known";

    TerminalAnswers unsupported;
    unsupported.synchronized_output = 0;
    EXPECT_FALSE(features_from(unsupported, {}).synchronized_output);
}

TEST(TerminalFeatures, TakeColourDepthAndSextantsFromTheEnvironment) {
    const struct {
        TerminalEnvironment environment;
        ColourDepth colours;
        bool sextants;
    } cases[] = {
        // st and rxvt-unicode show 24-bit colour exactly, though neither says so.
        {environment("st-256color"), ColourDepth::direct, false},
        {environment("rxvt-unicode-256color", "rxvt-xpm"), ColourDepth::direct, false},
        {environment("xterm-256color", "", "", "6800"), ColourDepth::direct, false},
        {environment("xterm-256color", "truecolor"), ColourDepth::direct, false},
        {environment("xterm-256color"), ColourDepth::indexed256, false},
        {environment("screen"), ColourDepth::indexed256, false},
        {environment("vt220"), ColourDepth::ansi16, false},
        {with_terminfo("xterm-88color", {256, false}), ColourDepth::indexed256, false},
        {with_terminfo("xterm", {8, true}), ColourDepth::direct, false},
        // GNU screen drops 24-bit colour but passes 256 on, though its entry says 8; tmux too.
        {inside("screen", "", "1234.pts-0.host"), ColourDepth::indexed256, false},
        {inside("xterm", "", "1234.pts-0.host"), ColourDepth::indexed256, false},
        {inside("screen", "/tmp/tmux-0/default,99,0", ""), ColourDepth::indexed256, false},
        {inside("tmux-256color", "/tmp/tmux-0/default,99,0", "", {256, false}),
         ColourDepth::indexed256, false},
        {inside("screen.xterm-256color", "", ""), ColourDepth::indexed256, false},
        {inside("tmux-direct", "/tmp/tmux-0/default,99,0", "", {16777216, true}),
         ColourDepth::direct, false},
        {environment("xterm", "", "", "", "379"), ColourDepth::direct, false},
        {environment("xterm-256color", "", "", "7200"), ColourDepth::direct, true},  // VTE 0.72
        {environment("xterm-kitty"), ColourDepth::direct, true},
        {environment("foot"), ColourDepth::direct, true},
        {environment("xterm-256color", "", "WezTerm"), ColourDepth::direct, true},
    };
    for (const auto& test : cases) {
        const TerminalFeatures features = features_from({}, test.environment);
        EXPECT_EQ(features.colours, test.colours)
            << test.environment.term << " " << test.environment.colorterm;
        EXPECT_EQ(features.symbols == SymbolSet::sextants, test.sextants) << test.environment.term;
    }
}

// What the first round of answers shows, when the environment says nothing (a terminal over ssh
// keeps only TERM), as each terminal answers.
TEST(TerminalFeatures, TakeColourDepthAndSymbolsFromTheAnswers) {
    auto secondary = [](std::vector<int> values) {
        TerminalAnswers answers;
        answers.secondary_attributes = std::move(values);
        return answers;
    };
    auto version = [](std::string name) {
        TerminalAnswers answers;
        answers.version = std::move(name);
        return answers;
    };
    TerminalAnswers read_back, refused, indexed, zutty;
    read_back.colour_read_back = ColourReadBack::direct;
    refused.colour_read_back = ColourReadBack::none;
    indexed.colour_read_back = ColourReadBack::indexed;
    zutty.secondary_attributes = std::vector<int>{64, 0, 0};
    zutty.device_attributes = std::vector<int>{1, 9, 15, 21, 22};
    const struct {
        const char* name;
        TerminalAnswers answers;
        ColourDepth colours;
        SymbolSet symbols;
    } cases[] = {
        {"rendition read back", read_back, ColourDepth::direct, SymbolSet::quadrants},
        {"rendition refused", refused, ColourDepth::indexed256, SymbolSet::quadrants},
        {"rendition kept as one of 256", indexed, ColourDepth::indexed256, SymbolSet::quadrants},
        {"zutty", zutty, ColourDepth::direct, SymbolSet::quadrants},
        {"VTE 0.70", secondary({65, 7006, 1}), ColourDepth::direct, SymbolSet::sextants},
        {"VTE 0.68", secondary({65, 6800, 1}), ColourDepth::direct, SymbolSet::quadrants},
        {"rxvt-unicode", secondary({85, 95, 0}), ColourDepth::direct, SymbolSet::quadrants},
        {"Konsole", version("Konsole 22.12.3"), ColourDepth::direct, SymbolSet::quadrants},
        {"kitty", version("kitty(0.26.5)"), ColourDepth::direct, SymbolSet::sextants},
        {"alacritty", secondary({0, 1700, 1}), ColourDepth::indexed256, SymbolSet::quadrants},
    };
    for (const auto& test : cases) {
        const TerminalFeatures features =
            features_from(test.answers, environment("xterm-256color"));
        EXPECT_EQ(features.colours, test.colours) << test.name;
        EXPECT_EQ(features.symbols, test.symbols) << test.name;
    }
    EXPECT_EQ(features_from({}, environment("st-256color")).symbols, SymbolSet::halves)
        << "st's quadrants leave gaps";
    const TerminalFeatures rxvt = features_from(secondary({85, 95, 0}), environment("xterm"));
    EXPECT_EQ(rxvt.picture_colours, ColourDepth::indexed256) << "its 24-bit slots are reused";
    const TerminalFeatures kitty = features_from(version("kitty(0.26.5)"), environment("xterm"));
    EXPECT_EQ(kitty.picture_colours, ColourDepth::direct);
}

// Konsole answers the graphics query but ignores frame edits; kitty answers both.
TEST(TerminalFeatures, TrustKittyFrameEditsOnlyWhenTheTestEditIsAnswered) {
    TerminalAnswers konsole;
    konsole.kitty_graphics = true;
    EXPECT_TRUE(features_from(konsole, {}).kitty_graphics);
    EXPECT_FALSE(features_from(konsole, {}).kitty_frame_edits);
    TerminalAnswers kitty = konsole;
    kitty.kitty_frame_edits = true;
    EXPECT_TRUE(features_from(kitty, {}).kitty_frame_edits);
    TerminalAnswers edits_alone;
    edits_alone.kitty_frame_edits = true;
    EXPECT_FALSE(features_from(edits_alone, {}).kitty_frame_edits) << "no images, no edits";
}

TEST(TerminalFeatures, PaintOnlyTheChangedSixelBandsOnXtermAlone) {
    const struct {
        std::optional<std::string> version;
        UnpaintedSixels expected;
    } cases[] = {
        {"XTerm(379)", UnpaintedSixels::kept},
        {"kitty(0.26.5)", UnpaintedSixels::cleared},
        {"foot(1.13.1)", UnpaintedSixels::cleared},
        {std::nullopt, UnpaintedSixels::cleared},  // mlterm does not say
    };
    for (const auto& test : cases) {
        TerminalAnswers answers;
        answers.version = test.version;
        EXPECT_EQ(features_from(answers, {}).unpainted_sixels, test.expected)
            << test.version.value_or("none");
    }
}

TEST(TerminalFeatures, AsksTheLinuxConsoleAndMultiplexersNothingTheyWouldMisread) {
    const TerminalEnvironment linux_console = environment("linux");
    TerminalAnswers named;  // any terminal that says its name
    named.version = "XTerm(379)";
    named.device_attributes = std::vector<int>{1, 4};
    for (const std::string& queries :
         {terminal_queries(linux_console), follow_up_queries(named, linux_console)}) {
        EXPECT_EQ(queries.find("\x1b_G"), std::string::npos);
        EXPECT_EQ(queries.find("\x1b[>0q"), std::string::npos)
            << "the Linux console's q sets the keyboard lights";
        EXPECT_EQ(queries.find("\x1bP"), std::string::npos) << "it shows a DCS as text";
    }
    // tmux would keep the graphics query as the pane's title, GNU screen as its hard status.
    for (const TerminalEnvironment& multiplexer :
         {inside("screen", "/tmp/tmux-0/default,99,0", ""), inside("screen", "", "1.pts-0.host"),
          environment("tmux-256color"), environment("screen-256color")}) {
        for (const std::string& queries :
             {terminal_queries(multiplexer), follow_up_queries(named, multiplexer)}) {
            EXPECT_EQ(queries.find("\x1b_"), std::string::npos) << multiplexer.term;
            EXPECT_EQ(queries.find("\x1b[>0q"), std::string::npos) << multiplexer.term;
        }
    }
    EXPECT_NE(terminal_queries(environment("xterm")).find("\x1b[>0q"), std::string::npos);
    EXPECT_TRUE(terminal_queries(environment("xterm")).ends_with("\x1b[c"))
        << "device attributes come last";
}

// rxvt-unicode, terminology and zutty print the graphics query's body; st and terminology scroll
// on XTSMGRAPHICS, which kitty logs as an error. Each is asked only where the first round's
// answers show it is understood.
TEST(TerminalFeatures, SendTheQueriesSomeTerminalsMisreadOnlyWhereTheyAreUnderstood) {
    const std::string first = terminal_queries(environment("xterm-256color"));
    EXPECT_EQ(first.find("\x1b_G"), std::string::npos);
    EXPECT_EQ(first.find("S"), std::string::npos);

    TerminalAnswers rxvt;  // no name, no sixels
    rxvt.device_attributes = std::vector<int>{1, 2};
    rxvt.secondary_attributes = std::vector<int>{85, 95, 0};
    EXPECT_EQ(follow_up_queries(rxvt, environment("rxvt-unicode-256color")), "");

    TerminalAnswers terminology;  // names itself, prints an APC
    terminology.version = "terminology 1.13.0";
    terminology.device_attributes = std::vector<int>{1, 9, 15, 18, 21, 22};
    EXPECT_EQ(follow_up_queries(terminology, environment("xterm-256color")), "");
    TerminalAnswers xterm;  // no kitty graphics to ask about
    xterm.version = "XTerm(379)";
    xterm.device_attributes = std::vector<int>{1, 2, 6};
    EXPECT_EQ(follow_up_queries(xterm, environment("xterm")), "");

    TerminalAnswers konsole;
    konsole.version = "Konsole 22.12.3";
    konsole.device_attributes = std::vector<int>{62, 1, 4};
    const std::string asked = follow_up_queries(konsole, environment("xterm-256color"));
    EXPECT_NE(asked.find("\x1b_Gi=31,"), std::string::npos);
    EXPECT_NE(asked.find("a=f,i=32,"), std::string::npos) << "a frame edit to be answered";
    EXPECT_NE(asked.find("a=d,d=I,q=2,i=32"), std::string::npos) << "the test image removed";
    EXPECT_NE(asked.find("\x1b[?2;4;0S"), std::string::npos);
    EXPECT_TRUE(asked.ends_with("\x1b[c"));

    TerminalAnswers kitty;  // kitty offers no sixels
    kitty.version = "kitty(0.26.5)";
    kitty.device_attributes = std::vector<int>{62};
    EXPECT_EQ(follow_up_queries(kitty, environment("xterm-kitty")).find("S\x1b"),
              std::string::npos);
    // kitty known by its TERM is asked at once: its start-up takes one round.
    EXPECT_NE(terminal_queries(environment("xterm-kitty")).find("a=f,i=32,"), std::string::npos);
    EXPECT_EQ(follow_up_queries(kitty, environment("xterm-kitty")), "");
}

// The cell's size, best source first: the cell answer, the text area over the cells, the
// window size's pixels; sizes no screen has are not believed.
TEST(TerminalFeatures, MeasureTheCellFromTheBestAnswerAndBelieveNoAbsurdOne) {
    const struct {
        const char* what;
        std::optional<int> cell_width, cell_height, area_width, area_height;
        TerminalSize size;
        CellPixels cell;
        CellSource source;
    } cases[] = {
        {"the cell answer wins",
         9,
         18,
         800,
         475,
         {80, 25, 640, 400},
         {9, 18},
         CellSource::cell_answer},
        {"the text area over the cells",
         {},
         {},
         800,
         475,
         {80, 25, 640, 400},
         {10, 19},
         CellSource::text_area_answer},
        {"the window size's pixels",
         {},
         {},
         {},
         {},
         {80, 25, 640, 400},
         {8, 16},
         CellSource::window_size},
        {"an absurd cell answer",
         9999,
         9999,
         {},
         {},
         {80, 25, 640, 400},
         {8, 16},
         CellSource::window_size},
        {"an area smaller than the cells", {}, {}, 40, 20, {80, 25}, {}, CellSource::unknown},
        {"nothing said", {}, {}, {}, {}, {80, 25}, {}, CellSource::unknown},
        {"no cells", {}, {}, 800, 475, {0, 0}, {}, CellSource::unknown},
    };
    for (const auto& test : cases) {
        TerminalAnswers answers;
        answers.cell_width = test.cell_width;
        answers.cell_height = test.cell_height;
        answers.text_area_width = test.area_width;
        answers.text_area_height = test.area_height;
        const CellMeasure measured = measure_cell(answers, test.size);
        EXPECT_EQ(measured.source, test.source) << test.what;
        if (test.source == CellSource::unknown) continue;
        EXPECT_EQ(measured.cell.width, test.cell.width) << test.what;
        EXPECT_EQ(measured.cell.height, test.cell.height) << test.what;
    }
}

// tmux answering for itself, and the terminal outside answering what goes through the
// passthrough: each write gets the replies its queries call for, at once.
class TmuxAndTerminalOutside : public ProbeChannel {
  public:
    explicit TmuxAndTerminalOutside(std::string outside_name, std::string outside_attributes)
        : name_(std::move(outside_name)), attributes_(std::move(outside_attributes)) {}
    bool write(std::string_view bytes) override {
        written_ += bytes;
        if (!bytes.starts_with("\x1bPtmux;")) {
            pending_ += "\x1b[1;1R\x1b[?1;2c";  // tmux's own cursor and device attributes
        } else if (bytes.find("[>0q") != std::string_view::npos) {
            if (!name_.empty()) pending_ += "\x1bP>|" + name_ + "\x1b\\" + attributes_;
        } else if (bytes.find("[?2;4;0S") != std::string_view::npos) {
            pending_ += "\x1b[?2;0;1000;1000S" + attributes_;
        }
        return true;
    }
    bool read(std::string& into, Clock::time_point deadline) override {
        if (pending_.empty()) {
            now_ = deadline;
        } else {
            into += std::exchange(pending_, "");
        }
        return true;
    }
    Clock::time_point now() const override { return now_; }
    const std::string& written() const { return written_; }

  private:
    std::string name_, attributes_, written_, pending_;
    Clock::time_point now_ = Clock::now();
};

TerminalEnvironment in_tmux_pane(const char* answer) {
    TerminalEnvironment result = inside("tmux-256color", "/tmp/tmux-0/default,99,0", "");
    result.tmux_pane = read_tmux_pane(answer);
    return result;
}

constexpr const char* shown_pane = "1 1 1 1 0 on top 40 0 40 25 80 25 80 26 /dev/pts/1";

TEST(TerminalFeaturesInTmux, SendSixelsThroughThePassthroughToXtermAtThePanesPlace) {
    TmuxAndTerminalOutside terminals("XTerm(379)", "\x1b[?63;1;2;4;6;9;15;16;22;28c");
    KeyDecoder decoder;
    const TerminalFeatures features = probe_terminal(terminals, decoder, in_tmux_pane(shown_pane),
                                                     std::chrono::milliseconds(150));
    EXPECT_EQ(best_graphics(features), TerminalGraphics::sixel);
    ASSERT_TRUE(features.passthrough);
    EXPECT_EQ(features.passthrough->row, 1) << "below the status line";
    EXPECT_EQ(features.passthrough->column, 40);
    EXPECT_EQ(features.largest_sixel_image.width, 1000);
    EXPECT_EQ(features.unpainted_sixels, UnpaintedSixels::cleared)
        << "tmux's redraws take parts of the last image away";
    EXPECT_EQ(features.colours, ColourDepth::indexed256) << "tmux's, not xterm's";
    EXPECT_EQ(features.symbols, SymbolSet::quadrants);
    EXPECT_NE(terminals.written().find(tmux_passthrough("\x1b[>0q\x1b[c")), std::string::npos);
    EXPECT_NE(features.tmux_reason.find("XTerm outside"), std::string::npos);
    EXPECT_TRUE(decoder.next_key(KeyDecoder::Clock::now() + std::chrono::seconds(1)) ==
                std::nullopt)
        << "the answers that came as keys are no keys";
}

TEST(TerminalFeaturesInTmux, KeepBlockSymbolsWhereNoPictureCouldBeTakenAwayAgain) {
    const struct {
        const char* name;
        const char* pane;
        const char* outside_name;
        const char* outside_attributes;
        bool asked_outside;
        const char* why;
    } cases[] = {
        {"passthrough off", "0 1 1 1 0 on bottom 0 0 80 25 80 25 80 26 /dev/pts/1", "XTerm(379)",
         "\x1b[?63;4c", false, "allow-passthrough is off"},
        // The answers would come as keys to the pane that is active.
        {"another pane active", "1 0 1 1 0 on bottom 0 0 40 25 80 25 80 26 /dev/pts/1",
         "XTerm(379)", "\x1b[?63;4c", false, "not the active one"},
        {"kitty outside", shown_pane, "kitty(0.26.5)", "\x1b[?62;c", true, "kitty outside"},
        {"xterm without sixels", shown_pane, "XTerm(379)", "\x1b[?64;1;2;6c", true,
         "offers no sixels"},
        {"nothing answers outside", shown_pane, "", "", true, "did not answer"},
    };
    for (const auto& test : cases) {
        TmuxAndTerminalOutside terminals(test.outside_name, test.outside_attributes);
        KeyDecoder decoder;
        const TerminalFeatures features = probe_terminal(
            terminals, decoder, in_tmux_pane(test.pane), std::chrono::milliseconds(150));
        EXPECT_EQ(best_graphics(features), TerminalGraphics::symbols) << test.name;
        EXPECT_FALSE(features.passthrough) << test.name;
        EXPECT_EQ(terminals.written().find("\x1bPtmux;") != std::string::npos, test.asked_outside)
            << test.name;
        EXPECT_NE(features.tmux_reason.find(test.why), std::string::npos)
            << test.name << ": " << features.tmux_reason;
    }
}

}  // namespace
}  // namespace zorblane
