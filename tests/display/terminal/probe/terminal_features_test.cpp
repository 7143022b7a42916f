// SPDX-License-Identifier: GPL-2.0-or-later
// Reading a terminal's features from its answers and its environment: answers as terminals give
// them (xterm, kitty, Konsole, the Linux console) and environments, multiplexers' among them,
// written as tables by hand; the real terminals are the emulator tests'.
#include "display/terminal/probe/terminal_features.h"

#include <gtest/gtest.h>

#include "display/terminal/probe/terminal_probe.h"
#include "support/terminal_environments.h"

namespace zorblane {
namespace {

using testing::inside_multiplexer;
using testing::terminal_environment;

// Replaces only the terminfo part of the usual environment, a colour count and a flag for direct
// colour: in the table below {8, true} gives 24-bit colour and {8, false} gives eight colours.
TerminalEnvironment with_terminfo(std::string term, TerminfoColours terminfo) {
    TerminalEnvironment result = terminal_environment(std::move(term));
    result.terminfo = terminfo;
    return result;
}

// The environment stays empty throughout, so whatever the features hold comes from the answers or
// is the default for an answer that never came.
TEST(TerminalFeatures, ComeFromTheAnswers) {
    TerminalAnswers answers;
    // In a device attributes reply a 4 announces sixel graphics, which is why sixels is expected
    // below.
    answers.device_attributes = std::vector<int>{1, 2, 4, 6};
    // Here the value decides, not the mere presence of an answer: 2 counts as support, while the 0
    // in the last part of this test is an answer too and counts as none.
    answers.synchronized_output = 2;
    // Zero flags are still an answer, so the terminal knows the keyboard protocol even with
    // nothing switched on. Testing the value instead of its presence would lose it.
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
    // No graphics answer was set above, and the other answers, sixels included, must not imply
    // one.
    EXPECT_FALSE(features.kitty_graphics);
    EXPECT_EQ(features.cell.width, 9);
    EXPECT_EQ(features.cell.height, 18);

    // A terminal that answered nothing gets the most cautious features: 16 colours, no sixels, and
    // an image limit of 0, which stands for an unknown limit and not for a ban on images.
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

// Each row gives an environment and no answers. Where several clues meet, the table fixes which
// one wins: COLORTERM lifts xterm-256color from 256 colours to direct, and a multiplexer keeps a
// terminfo entry of 8 at 256.
TEST(TerminalFeatures, TakeColourDepthAndSextantsFromTheEnvironment) {
    const struct {
        TerminalEnvironment environment;
        ColourDepth colours;
        // Only whether sextants are chosen; false leaves open which of the plainer symbol sets is
        // taken, which the next test checks by name.
        bool sextants;
    } cases[] = {
        // st and rxvt-unicode show 24-bit colour exactly, though neither says so.
        {terminal_environment("st-256color"), ColourDepth::direct, false},
        {terminal_environment("rxvt-unicode-256color", "rxvt-xpm"), ColourDepth::direct, false},
        {terminal_environment("xterm-256color", "", "", "6800"), ColourDepth::direct, false},
        {terminal_environment("xterm-256color", "truecolor"), ColourDepth::direct, false},
        {terminal_environment("xterm-256color"), ColourDepth::indexed256, false},
        {terminal_environment("screen"), ColourDepth::indexed256, false},
        {terminal_environment("vt220"), ColourDepth::ansi16, false},
        {with_terminfo("xterm-88color", {256, false}), ColourDepth::indexed256, false},
        {with_terminfo("xterm", {8, true}), ColourDepth::direct, false},
        // An entry of 8 has no SGR 90-97: the bright colours go as bold.
        {with_terminfo("xterm", {8, false}), ColourDepth::ansi8, false},
        // GNU screen drops 24-bit colour but passes 256 on, though its entry says 8; tmux too.
        {inside_multiplexer("screen", "", "1234.pts-0.host"), ColourDepth::indexed256, false},
        {inside_multiplexer("xterm", "", "1234.pts-0.host"), ColourDepth::indexed256, false},
        {inside_multiplexer("screen", "/tmp/tmux-0/default,99,0", ""), ColourDepth::indexed256,
         false},
        {inside_multiplexer("tmux-256color", "/tmp/tmux-0/default,99,0", "", {256, false}),
         ColourDepth::indexed256, false},
        {inside_multiplexer("screen.xterm-256color", "", ""), ColourDepth::indexed256, false},
        {inside_multiplexer("tmux-direct", "/tmp/tmux-0/default,99,0", "", {16777216, true}),
         ColourDepth::direct, false},
        {terminal_environment("xterm", "", "", "", "379"), ColourDepth::direct, false},
        {terminal_environment("xterm-256color", "", "", "7200"), ColourDepth::direct,
         true},  // VTE 0.72
        {terminal_environment("xterm-kitty"), ColourDepth::direct, true},
        {terminal_environment("foot"), ColourDepth::direct, true},
        {terminal_environment("xterm-256color", "", "WezTerm"), ColourDepth::direct, true},
    };
    for (const auto& test : cases) {
        // Empty answers, as before the terminal has replied, so a row can pass only through its
        // environment.
        const TerminalFeatures features = features_from({}, test.environment);
        EXPECT_EQ(features.colours, test.colours)
            << test.environment.term << " " << test.environment.colorterm;
        EXPECT_EQ(features.symbols == SymbolSet::sextants, test.sextants) << test.environment.term;
    }
}

// What the first round of answers shows, when the environment says nothing (a terminal over ssh
// keeps only TERM), as each terminal answers.
TEST(TerminalFeatures, TakeColourDepthAndSymbolsFromTheAnswers) {
    // Secondary attributes identify a terminal by their numbers. For VTE the second one packs the
    // version, 7006 for 0.70.6, and the table below has sextants at 7006 but not yet at 6800.
    auto secondary = [](std::vector<int> values) {
        TerminalAnswers answers;
        answers.secondary_attributes = std::move(values);
        return answers;
    };
    // The name a terminal gives itself, with its version in brackets or after a space; both
    // spellings occur in the table and both must be understood.
    auto version = [](std::string name) {
        TerminalAnswers answers;
        answers.version = std::move(name);
        return answers;
    };
    // Three outcomes of setting a 24-bit colour and asking for it back. Only a direct read-back
    // raises the depth; a refusal and an indexed one both stay at the 256 colours that TERM
    // promises.
    TerminalAnswers read_back, refused, indexed, zutty;
    read_back.colour_read_back = ColourReadBack::direct;
    refused.colour_read_back = ColourReadBack::none;
    indexed.colour_read_back = ColourReadBack::indexed;
    // Both lists are set together because zutty is told by the pair.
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
        // TERM is the same in every row and is worth 256 colours and quadrants by itself, as the
        // alacritty row shows. Any row that expects more therefore owes it to its answers.
        const TerminalFeatures features =
            features_from(test.answers, terminal_environment("xterm-256color"));
        EXPECT_EQ(features.colours, test.colours) << test.name;
        EXPECT_EQ(features.symbols, test.symbols) << test.name;
    }
    // The environment alone can also lower the symbols: by its TERM, st gets halves where the
    // unknown terminals above get quadrants.
    EXPECT_EQ(features_from({}, terminal_environment("st-256color")).symbols, SymbolSet::halves)
        << "st's quadrants leave gaps";
    // The depth for text and the depth for the picture are separate: this terminal is direct in
    // the table above, yet its picture is held to 256 colours. Using one value for both would
    // break one of them.
    const TerminalFeatures rxvt =
        features_from(secondary({85, 95, 0}), terminal_environment("xterm"));
    EXPECT_EQ(rxvt.picture_colours, ColourDepth::indexed256) << "its 24-bit slots are reused";
    // The counterpart to rxvt-unicode: with kitty's name the picture keeps the full 24 bits.
    const TerminalFeatures kitty =
        features_from(version("kitty(0.26.5)"), terminal_environment("xterm"));
    EXPECT_EQ(kitty.picture_colours, ColourDepth::direct);
}

// Konsole answers the graphics query but ignores frame edits; kitty answers both.
// Where the locale says UTF-8, the cursor after a two-byte test character tells: one cell on,
// the terminal decodes it; two (Eterm, xiterm+thai), it takes each byte for a character and gets
// ASCII as in the C locale; no answer, or a wrap to the next row, leaves the locale believed.
TEST(TerminalFeatures, BelieveTheLocalesUtf8OnlyWhereTheTestCharacterTookOneCell) {
    const struct {
        const char* what;
        // Where the cursor stood after the test character; it began at row 5, column 10, so column
        // 11 is one cell on and column 12 is two.
        std::optional<int> tested_row, tested_column;
        bool utf8;
    } cases[] = {
        {"one cell on", 5, 11, true},
        {"two cells on", 5, 12, false},
        {"no second report", std::nullopt, std::nullopt, true},
        {"wrapped to the next row", 6, 2, true},
    };
    for (const auto& test : cases) {
        TerminalAnswers answers;
        // The first report, taken before the test character, is the same in each row; only the
        // second one varies.
        answers.cursor_row = 5;
        answers.cursor_column = 10;
        answers.tested_row = test.tested_row;
        answers.tested_column = test.tested_column;
        const TerminalFeatures features = features_from(answers, terminal_environment("xterm"));
        EXPECT_EQ(features.utf8, test.utf8) << test.what;
        // A refusal is kept apart from a locale that never claimed UTF-8. In these rows the locale
        // does claim it, so the two flags are exact opposites.
        EXPECT_EQ(features.utf8_refused, !test.utf8) << test.what;
        // Without UTF-8 no block character can be sent, so the picture falls back to coloured
        // spaces; the rows that keep UTF-8 leave the symbols unchecked here.
        if (!test.utf8) {
            EXPECT_EQ(features.symbols, SymbolSet::spaces) << test.what;
        }
    }
    // In a locale that is not UTF-8 the two bytes would be two characters on any terminal, so the
    // answer would tell nothing and the query must leave them out.
    TerminalEnvironment latin1 = terminal_environment("xterm");
    latin1.codeset = "ISO-8859-1";
    EXPECT_EQ(terminal_queries(latin1).find("\xc2\xa2"), std::string::npos)
        << "no test character where the locale is not UTF-8";
    // The sequence saves the cursor, prints the character, asks for the position, then restores
    // the cursor and erases to the end of the line, so that no trace stays on the screen. The
    // literal is split after each \x1b that precedes a digit, because a hexadecimal escape would
    // swallow the 7 or the 8.
    EXPECT_NE(terminal_queries(terminal_environment("xterm"))
                  .find("\x1b"
                        "7\xc2\xa2\x1b[6n\x1b"
                        "8\x1b[K"),
              std::string::npos);
}

// Three steps: images alone, images with edits, and edits alone. An edit changes a frame of an
// image, so the answer for edits counts only beside the answer for images.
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

// Kept means that bands left out of a new sixel image still show the old picture, so unchanged
// ones may be skipped. Cleared is the cautious value and also covers a terminal that gives no
// name; wrongly assuming kept would leave holes in the picture.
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

// The cell's size, best source first: the cell answer, the text area over the cells, the
// window size's pixels; sizes no screen has are not believed.
TEST(TerminalFeatures, MeasureTheCellFromTheBestAnswerAndBelieveNoAbsurdOne) {
    const struct {
        const char* what;
        // An empty value is an answer that never came; the measure then moves on to the next
        // source.
        std::optional<int> cell_width, cell_height, area_width, area_height;
        TerminalSize size;
        // Worked out from the rows: a text area of 800 x 475 over 80 x 25 cells gives 10 x 19, and
        // a window of 640 x 400 gives 8 x 16.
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
        // An answer that is not believed falls through like a missing one: 9999 x 9999 gives way
        // to the window size. An area of 40 x 20 over 80 x 25 cells divides to 0 x 0 and is
        // dropped, and with no rows or columns nothing may be divided at all.
        const CellMeasure measured = measure_cell(answers, test.size);
        EXPECT_EQ(measured.source, test.source) << test.what;
        // For an unknown source only the source is checked here, not the cell that comes with it.
        if (test.source == CellSource::unknown) continue;
        EXPECT_EQ(measured.cell.width, test.cell.width) << test.what;
        EXPECT_EQ(measured.cell.height, test.cell.height) << test.what;
    }
}

// Where the terminal says nothing of its cell, or says what its kind says whatever the font: the
// X window's resize steps, asked only then, else the kind's default font.
TEST(TerminalFeatures, MeasureTheCellFromTheWindowOrTheKindWhereTheTerminalSaysNothing) {
    // The three parts are the cell a terminal fakes in its window size, a function that asks for
    // the window's steps, and the default font. In the first row 400 / 80 = 5 and 240 / 24 = 10
    // match the fake cell, so those pixels are ignored; 640 x 384 gives 8 x 16, which does not
    // match and is believed.
    const CellEvidence vim{{5, 10}, [] { return std::optional<WindowSteps>{{6, 13}}; }, {}};
    const CellEvidence no_window{{}, {}, {10, 21}};
    // Unlike no_window, which has no function to call, this one can be asked and comes back with
    // nothing; both must end at the default font.
    const CellEvidence stepless{{}, [] { return std::optional<WindowSteps>{}; }, {10, 21}};
    // A zero and a huge step together, with no default font behind them, so rejecting the steps
    // leaves the cell unknown.
    const CellEvidence absurd_steps{{}, [] { return std::optional<WindowSteps>{{0, 9999}}; }, {}};
    const struct {
        const char* what;
        TerminalSize size;
        // A reference, since rows share the evidence declared above; those objects must outlive
        // the table.
        const CellEvidence& evidence;
        CellPixels cell;
        CellSource source;
    } cases[] = {
        {"vim's fake pixels give way to the steps",
         {80, 24, 400, 240},
         vim,
         {6, 13},
         CellSource::window_steps},
        {"other pixels stay first", {80, 24, 640, 384}, vim, {8, 16}, CellSource::window_size},
        {"no pixels: the steps", {80, 24}, vim, {6, 13}, CellSource::window_steps},
        {"no window: the default font", {80, 24}, no_window, {10, 21}, CellSource::default_font},
        {"a window without steps: the default font",
         {80, 24},
         stepless,
         {10, 21},
         CellSource::default_font},
        {"absurd steps are not believed", {80, 24}, absurd_steps, {}, CellSource::unknown},
        {"no size known yet: the steps all the same",
         {0, 0},
         vim,
         {6, 13},
         CellSource::window_steps},
    };
    for (const auto& test : cases) {
        const CellMeasure measured = measure_cell({}, test.size, test.evidence);
        EXPECT_EQ(measured.source, test.source) << test.what;
        // The cell is compared for an unknown source as well, so a rejected measure must not leave
        // its numbers behind.
        EXPECT_EQ(measured.cell.width, test.cell.width) << test.what;
        EXPECT_EQ(measured.cell.height, test.cell.height) << test.what;
    }
    // An answer from the terminal never waits for the X server.
    int asked = 0;
    // Offers steps that would be believed and counts the calls, so an early or needless question
    // shows even when the final source is right.
    const CellEvidence counted{{},
                               [&] {
                                   ++asked;
                                   return std::optional<WindowSteps>{{6, 13}};
                               },
                               {}};
    TerminalAnswers answered;
    answered.cell_width = 9;
    answered.cell_height = 18;
    // Both better sources are tried, the cell answer and then the window's pixels; there is no
    // fake size here, so 8 x 16 stands.
    EXPECT_EQ(measure_cell(answered, {80, 24}, counted).source, CellSource::cell_answer);
    EXPECT_EQ(measure_cell({}, {80, 24, 640, 384}, counted).source, CellSource::window_size);
    EXPECT_EQ(asked, 0);
}

// The X window is asked where WINDOWID names one on a DISPLAY and no multiplexer, which may
// have been attached from elsewhere since, stands between; the kind's row gives the rest.
TEST(TerminalFeatures, AskTheXWindowOnlyWhereItIsTheTerminalsOwnOrOutside) {
    // TERM stays the same and the other three are given in the order window, tmux, display; an
    // empty string stands for a variable that is not set.
    auto environment = [](std::string window, std::string tmux, std::string display) {
        TerminalEnvironment result = terminal_environment("xterm-256color");
        result.window_id = std::move(window);
        result.tmux = std::move(tmux);
        result.display = std::move(display);
        return result;
    };
    const struct {
        const char* what;
        TerminalEnvironment environment;
        bool asked;
    } cases[] = {
        {"xterm's window", environment("2097164", "", ":0"), true},
        {"in hexadecimal", environment("0x200004", "", ":0"), true},
        {"qterminal's 0", environment("0", "", ":0"), false},
        {"no display", environment("2097164", "", ""), false},
        {"inside tmux", environment("2097164", "/tmp/tmux-0/default,9,0", ":0"), false},
        {"not a number", environment("12ab", "", ":0"), false},
    };
    for (const auto& test : cases) {
        // Checks only that a function to ask with was supplied and never calls it, so the test
        // needs no X server.
        EXPECT_EQ(static_cast<bool>(cell_evidence({}, test.environment).window_steps), test.asked)
            << test.what;
    }
    // With window 0 there is nothing to ask, but the two attribute lists still tell the kind,
    // whose default font is 21 pixels high.
    TerminalAnswers qterminal;
    qterminal.secondary_attributes = std::vector<int>{0, 115, 0};
    qterminal.device_attributes = std::vector<int>{2};
    EXPECT_EQ(cell_evidence(qterminal, environment("0", "", ":0")).default_font.height, 21);
    // The fake cell belongs to vim's row, reached here by its variable together with the name
    // libvterm; its width of 5 is the one that 400 pixels over 80 columns give.
    TerminalEnvironment vim = environment("", "", "");
    vim.vim_terminal = "900";
    TerminalAnswers libvterm;
    libvterm.version = "libvterm(0.3)";
    EXPECT_EQ(cell_evidence(libvterm, vim).fake_window_size.width, 5);
}

}  // namespace
}  // namespace zorblane
