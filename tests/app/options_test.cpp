// SPDX-License-Identifier: GPL-2.0-or-later
// The command line: accepted forms and the one-line refusals, parsed in the process from tables of
// arguments; what a refusal does to the exit status is the program test's.
#include "app/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace zorblane {
namespace {

// Each test goes through this helper, which hands parse_options the arguments alone, with no
// program name in front. It takes a vector by value so that a test can write a braced list or a
// pair of iterators in the call. The vector holds views, so the text behind them has to outlive
// the call; string literals do.
Options parse(std::vector<std::string_view> arguments) {
    return parse_options(arguments);
}

TEST(Options, TakeValuesAfterAnEqualsSignOrAsTheNextArgument) {
    const Options defaults = parse({});
    EXPECT_EQ(defaults.request, Request::run);
    EXPECT_EQ(defaults.display, DisplayChoice::automatic);
    EXPECT_FALSE(defaults.frames_per_second);
    EXPECT_TRUE(defaults.record.empty());
    EXPECT_FALSE(defaults.fullscreen);
    EXPECT_EQ(defaults.graphics, GraphicsModes::available);

    // Both ways of giving a value are mixed on purpose: --display takes it after the equals sign,
    // --fps from the next argument. --no-graphics takes none, so the --record behind it must still
    // be read as an option.
    const Options given = parse({"--display=headless", "--fps", "0", "--record=out dir",
                                 "--no-graphics", "--record", "run.gif", "--fullscreen",
                                 "--terminal-graphics=sixel", "--terminal-symbols", "halves"});
    EXPECT_EQ(given.display, DisplayChoice::headless);
    EXPECT_EQ(given.frames_per_second, 0);
    // A repeated --record adds to the list, in the order given, and the space in "out dir" does
    // not split the value.
    EXPECT_EQ(given.record, (std::vector<std::string>{"out dir", "run.gif"}));
    EXPECT_TRUE(given.fullscreen);
    EXPECT_EQ(given.terminal_graphics, TerminalGraphics::sixel);
    EXPECT_EQ(given.terminal_symbols, SymbolSet::halves);
    EXPECT_EQ(parse({"--display=window"}).display, DisplayChoice::window);
    EXPECT_EQ(given.graphics, GraphicsModes::absent);

    // 1000 is the highest rate taken; the table of refusals below has 1001.
    EXPECT_EQ(parse({"--fps=1000"}).frames_per_second, 1000);
    EXPECT_EQ(defaults.gif_plays, 0) << "for ever";
    EXPECT_EQ(parse({"--gif-loop", "3"}).gif_plays, 3);
    EXPECT_EQ(defaults.ffmpeg_log, FfmpegLog::discarded);
    EXPECT_EQ(parse({"--ffmpeg-log"}).ffmpeg_log, FfmpegLog::kept);
    EXPECT_EQ(parse({"--gif-loop=65536"}).gif_plays, 65536);
    // A bare -- adds nothing to the result. What follows it is no longer read as an option, which
    // the refusals of --help and of a second -- after it show.
    EXPECT_EQ(parse({"--record=out", "--"}).record, (std::vector<std::string>{"out"}));
    EXPECT_EQ(parse({"--help"}).request, Request::help);
    EXPECT_EQ(parse({"-h"}).request, Request::help);
    EXPECT_EQ(parse({"--version"}).request, Request::version);
}

TEST(Options, TakeRecordingsOfEveryKnownEndingInAnyCase) {
    // The last three are taken without a known video or GIF ending: the dot in a.b/frames belongs
    // to a folder, and frames.d/ ends in a slash. No two name the same path, as that would be
    // refused.
    const std::vector<std::string> destinations = {"x.GIF",   ".gif",   "run.Mkv",   "run.mov",
                                                   "run.AVI", "frames", "frames.d/", "a.b/frames"};
    // These strings own the text that the views passed to parse point into, so they must live
    // until it returns.
    std::vector<std::string> arguments;
    for (const std::string& destination : destinations)
        arguments.push_back("--record=" + destination);
    // Equality also checks the order and that each path keeps its spelling, capitals and final
    // slash included.
    EXPECT_EQ(parse({arguments.begin(), arguments.end()}).record, destinations);
}

TEST(Options, RefuseWhatTheyCannotUseNamingIt) {
    const struct {
        std::vector<std::string_view> arguments;
        // A part the message must contain, not the whole of it, so the same arguments can appear
        // twice to check two parts.
        const char* named;
    } cases[] = {
        {{"--colour"}, "'--colour'"},
        {{"-x"}, "'-x'"},
        {{"extra"}, "'extra'"},
        {{"--fps=fast"}, "'fast'"},
        {{"--fps=-1"}, "'-1'"},
        {{"--fps=1001"}, "'1001'"},
        {{"--fps=7x"}, "'7x'"},
        {{"--fps="}, "--fps"},
        {{"--fps"}, "'--fps' needs a value"},
        {{"--display=window3"}, "'window3'"},
        {{"--terminal-graphics=ascii"}, "'ascii'"},
        {{"--terminal-symbols=braille"}, "'braille'"},
        {{"--record="}, "--record"},
        {{"--no-graphics=yes"}, "'--no-graphics' takes no value"},
        {{"--gif-loop=-1"}, "'-1'"},
        {{"--gif-loop=65537"}, "from 0 to 65536"},
        {{"--frames=-1"}, "'-1' for --frames: expected a whole number from 1 to"},
        {{"--frames=0"}, "'0' for --frames: expected a whole number from 1 to"},
        {{"--record=run.txt"}, "'run.txt': unknown ending"},
        {{"--record=run.txt"}, ".gif, .mp4, .webm, .mkv, .mov, .avi"},
        {{"--record=a.gif", "--record=./a.gif"}, "--record=./a.gif names the same path"},
        {{"--record=out", "--record=x.mp4", "--record=out/"}, "--record=out/ names the same"},
        {{"--record", "run.gif", "--record", "sub/../run.gif"}, "same path"},
        {{"--", "--help"}, "unexpected argument '--help'"},
        {{"--", "--"}, "unexpected argument '--'"},
    };
    for (const auto& test : cases) {
        try {
            parse(test.arguments);
            // Reached only when parse returns without throwing; the failure is recorded and the
            // loop goes on to the next case.
            ADD_FAILURE() << test.named << " was accepted";
        } catch (const UsageError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(test.named), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

}  // namespace
}  // namespace zorblane
