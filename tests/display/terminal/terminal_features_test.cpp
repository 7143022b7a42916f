// SPDX-License-Identifier: GPL-2.0-or-later
// Reading a terminal's features from its answers and its environment.
#include "display/terminal/terminal_features.h"

#include <gtest/gtest.h>

namespace zorblane {
namespace {

// The five parameters are all strings, so two swapped arguments still compile; callers pass empty
// strings to reach a later one, as in environment("xterm", "", "", "", "379"), which sets only
// TERM and the xterm version. The tmux, sty and terminfo fields keep their defaults.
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
    // COLORTERM and the xterm version are set as if inherited from the outer terminal. In a plain
    // environment either one is enough for direct colour, so a case built here that expects 256
    // colours also proves that neither is believed.
    TerminalEnvironment result = environment(std::move(term), "truecolor", "", "", "379");
    result.tmux = std::move(tmux);
    result.sty = std::move(sty);
    result.terminfo = terminfo;
    return result;
}

// COLORTERM and the version variables stay empty, so the terminfo entry and the name in TERM alone
// decide the depth.
TerminalEnvironment with_terminfo(std::string term, TerminfoColours terminfo) {
    TerminalEnvironment result = environment(std::move(term));
    result.terminfo = terminfo;
    return result;
}

TEST(TerminalFeatures, ComeFromTheAnswers) {
    TerminalAnswers answers;
    // Attribute 4 is the one that announces sixels.
    answers.device_attributes = std::vector<int>{1, 2, 4, 6};
    // In a mode report 2 means known but currently reset, which still counts as support; 0, tried
    // at the end of this test, means the mode is not recognised.
    answers.synchronized_output = 2;
    // Zero flags is still a reply: the protocol is understood with nothing switched on, so the
    // test must be for a value being present, not for a nonzero one.
    answers.kitty_keyboard_flags = 0;
    answers.cell_width = 9;
    answers.cell_height = 18;
    answers.sixel_width = 1000;
    answers.sixel_height = 800;
    // The empty environment makes sure that nothing expected below can come from a variable.
    const TerminalFeatures features = features_from(answers, {});
    EXPECT_EQ(features.largest_sixel_image.width, 1000);
    EXPECT_EQ(features.largest_sixel_image.height, 800);
    EXPECT_TRUE(features.answered);
    EXPECT_TRUE(features.sixels);
    EXPECT_TRUE(features.synchronized_output);
    EXPECT_TRUE(features.kitty_keyboard);
    // No graphics reply was filled in, and support for the kitty keyboard must not imply it.
    EXPECT_FALSE(features.kitty_graphics);
    EXPECT_EQ(features.cell.width, 9);
    EXPECT_EQ(features.cell.height, 18);

    // With neither answers nor variables, features fall back to the lowest: 16 colours and nothing
    // optional.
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
    // Rows differ in as little as possible, so a failure points at one rule. With terminfo {8,
    // true} the direct flag outweighs the count of 8. "screen.xterm-256color" has neither tmux nor
    // sty set, so TERM alone must reveal the multiplexer, while "xterm" with sty set must be
    // recognised by that variable. "tmux-direct" reaches direct colour through its terminfo entry.
    const struct {
        TerminalEnvironment environment;
        ColourDepth colours;
        bool sextants;
    } cases[] = {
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
        {environment("xterm-256color", "", "", "7200"), ColourDepth::direct, false},
        {environment("xterm-kitty"), ColourDepth::direct, true},
        {environment("foot"), ColourDepth::direct, true},
        {environment("xterm-256color", "", "WezTerm"), ColourDepth::direct, true},
    };
    for (const auto& test : cases) {
        // Empty answers leave the environment as the only source.
        const TerminalFeatures features = features_from({}, test.environment);
        // A failed expectation does not end the loop, so the row is named by its TERM and
        // COLORTERM.
        EXPECT_EQ(features.colours, test.colours)
            << test.environment.term << " " << test.environment.colorterm;
        EXPECT_EQ(features.sextant_font, test.sextants) << test.environment.term;
    }
}

TEST(TerminalFeatures, PaintOnlyTheChangedSixelBandsOnXtermAlone) {
    const struct {
        // An empty optional stands for a terminal that sent no version, which differs from one
        // that sent an unfamiliar name.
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
        // The version is the only answer set, so it alone picks the result; anything but an XTerm
        // reply, silence included, must give cleared.
        answers.version = test.version;
        EXPECT_EQ(features_from(answers, {}).unpainted_sixels, test.expected)
            << test.version.value_or("none");
    }
}

TEST(TerminalFeatures, AsksTheLinuxConsoleAndMultiplexersNothingTheyWouldMisread) {
    EXPECT_EQ(terminal_queries(environment("linux")).find("\x1b_G"), std::string::npos);
    // tmux would keep the graphics query as the pane's title, GNU screen as its hard status.
    for (const TerminalEnvironment& multiplexer :
         {inside("screen", "/tmp/tmux-0/default,99,0", ""), inside("screen", "", "1.pts-0.host"),
          environment("tmux-256color"), environment("screen-256color")}) {
        // This looks for the bare introducer, without the G, so it rules out every such string and
        // not just the graphics query.
        EXPECT_EQ(terminal_queries(multiplexer).find("\x1b_"), std::string::npos)
            << multiplexer.term;
        EXPECT_EQ(terminal_queries(multiplexer).find("\x1b[>0q"), std::string::npos)
            << multiplexer.term;
    }
    EXPECT_EQ(terminal_queries(environment("linux")).find("\x1b[>0q"), std::string::npos)
        << "the Linux console's q sets the keyboard lights";
    // These positive checks keep the ones above honest: a function returning an empty string would
    // pass all the searches for npos.
    EXPECT_NE(terminal_queries(environment("xterm")).find("\x1b[>0q"), std::string::npos);
    EXPECT_NE(terminal_queries(environment("xterm")).find("\x1b_G"), std::string::npos);
    // Practically every terminal answers this request, and replies come in order, so its reply
    // marks the point after which no answer to an earlier query is still to be expected. A query
    // added after it would lose that.
    EXPECT_TRUE(terminal_queries(environment("xterm")).ends_with("\x1b[c"))
        << "device attributes come last";
}

}  // namespace
}  // namespace zorblane
