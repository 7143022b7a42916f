// SPDX-License-Identifier: GPL-2.0-or-later
// The program in a real terminal emulator (tmux), as a person meets it: the intro with its
// colours, bells, the picture, keys that do and do not end it, the farewell, and the terminal
// given back as found, after Escape and after signals from outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "display/common/png_file.h"
#include "display/recording/recorder.h"
#include "support/gif_reader.h"
#include "support/tmux_session.h"

namespace zorblane {
namespace {

using testing::has_blocks;
using testing::TmuxSession;
using namespace std::chrono_literals;

const std::string farewell = " THANX FOR YOU...BRELKOWN SOFTWARE RULEZ.....";

int bells(const TmuxSession& tmux) {
    const std::string output = tmux.output();
    return static_cast<int>(std::count(output.begin(), output.end(), '\a'));
}

int picture_rows(const std::vector<std::string>& screen) {
    return static_cast<int>(std::count_if(screen.begin(), screen.end(), has_blocks));
}

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

// Starts the program from the shell: its pid and the terminal settings before and after it go
// to files, its exit status to the screen. The list runs in dash, because bash abandons a list
// whose command died of SIGINT.
void start(TmuxSession& tmux, const std::string& arguments = "") {
    tmux.run("cd '" + tmux.folder().string() +
             "' && sh -c 'stty -g > before; sh -c \"echo \\$\\$ > pid; exec " +
             std::string(ZORBLANE_BINARY) + " " + arguments + "\"; echo exit=$?; stty -g > after'");
}

void expect_terminal_given_back(const TmuxSession& tmux) {
    ASSERT_TRUE(tmux.wait_for(
        [&](const auto&) { return std::filesystem::exists(tmux.folder() / "after"); }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(slurp(tmux.folder() / "before"), slurp(tmux.folder() / "after")) << "stty settings";
    EXPECT_EQ(tmux.format("#{alternate_on}"), "0") << "the normal screen is back";
    EXPECT_EQ(tmux.format("#{cursor_flag}"), "1") << "the cursor shows";
}

// Whether text on a row of tmux's capture (with colours) is in the terminal's own colours: no
// foreground or background set by the SGR codes before it, or set back to the defaults.
bool in_own_colours(const std::string& row, const std::string& text) {
    const std::size_t end = row.find(text);
    if (end == std::string::npos) return false;
    bool foreground = false, background = false;
    for (std::size_t at = row.find("\x1b["); at < end; at = row.find("\x1b[", at + 1)) {
        const std::size_t final_byte = row.find('m', at);
        std::string codes = row.substr(at + 2, final_byte - at - 2);
        std::replace(codes.begin(), codes.end(), ';', ' ');
        std::istringstream numbers(codes);
        for (int code = 0; numbers >> code;) {
            if (code == 0) foreground = background = false;
            if ((code >= 30 && code <= 38) || (code >= 90 && code <= 97)) foreground = true;
            if ((code >= 40 && code <= 48) || (code >= 100 && code <= 107)) background = true;
            if (code == 39) foreground = false;
            if (code == 49) background = false;
            if (code == 38 || code == 48) break;  // the colour's own numbers follow
        }
    }
    return !foreground && !background;
}

// The shell's line that holds text, with its colours.
std::string row_with(const TmuxSession& tmux, const std::string& text) {
    for (const std::string& row : tmux.screen_with_colours())
        if (row.find(text) != std::string::npos) return row;
    return "";
}

TEST(TerminalProgram, RunsTheWholeDemoAndGivesTheTerminalBack) {
    TmuxSession tmux(80, 25);
    start(tmux);
    ASSERT_TRUE(tmux.wait_for_text("Please input SPEED"));
    const std::vector<std::string> intro = tmux.screen();
    const std::string indent(20, ' ');
    EXPECT_EQ(intro.at(3), indent + " This is a 100% NORVA MADE ZORBLANE");
    EXPECT_EQ(intro.at(4), indent + " Coded by:  DRUVO/BRELKOWN SOFTWARE");
    EXPECT_EQ(intro.at(6), indent + "    Please input SPEED (1 to 9):");
    for (int row : {0, 1, 2, 5, 7}) EXPECT_EQ(intro.at(row), "") << row;
    const std::vector<std::string> coloured = tmux.screen_with_colours();
    // Inside tmux: 256 colours, none of them the 16 a theme redefines.
    EXPECT_NE(coloured.at(4).find("\x1b[38;5;63m"), std::string::npos)
        << "light blue: " << coloured.at(4);
    EXPECT_NE(coloured.at(3).find("\x1b[38;5;248m"), std::string::npos)
        << "light grey: " << coloured.at(3);

    tmux.type("x");
    ASSERT_TRUE(tmux.wait_for([&](const auto&) { return bells(tmux) == 1; }, 3s))
        << "a rejected key rings once";
    tmux.press("Up");
    ASSERT_TRUE(tmux.wait_for([&](const auto&) { return bells(tmux) == 2; }, 3s));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(bells(tmux), 2) << "an arrow key rings exactly once";

    tmux.type("5");
    ASSERT_TRUE(tmux.wait_for([](const auto& screen) { return picture_rows(screen) > 5; }))
        << "the picture";
    tmux.press("Left");
    std::this_thread::sleep_for(300ms);
    EXPECT_GT(picture_rows(tmux.screen()), 5) << "an arrow key does not end the animation";
    EXPECT_EQ(tmux.format("#{alternate_on}"), "1");

    tmux.press("Escape");
    ASSERT_TRUE(tmux.wait_for_text("exit=0"));
    const std::vector<std::string> end = tmux.screen();
    EXPECT_EQ(end.at(0), farewell);
    EXPECT_EQ(end.at(1), "exit=0") << "the shell goes on at row 2, column 1";
    EXPECT_NE(tmux.screen_with_colours().at(0).find("\x1b[38;5;227m"), std::string::npos)
        << "yellow";
    expect_terminal_given_back(tmux);
}

// In the C locale the terminal shows bytes from 128 up as Latin-1 or nothing: the picture is
// coloured spaces and the text is ASCII, down to the last byte the program writes.
TEST(TerminalProgram, WritesOnlyAsciiInALocaleWithoutUtf8) {
    TmuxSession tmux(80, 25);
    tmux.run("LC_ALL=C " + std::string(ZORBLANE_BINARY) + "; echo exit=$?");
    ASSERT_TRUE(tmux.wait_for_text("Please input SPEED"));
    tmux.type("5");
    // Light blue spaces: the pyramid's lines as the background of blank cells.
    ASSERT_TRUE(tmux.wait_for([&](const auto&) {
        for (const std::string& row : tmux.screen_with_colours())
            if (row.find("48;5;63m ") != std::string::npos) return true;
        return false;
    })) << "the picture";
    tmux.press("Escape");
    ASSERT_TRUE(tmux.wait_for_text("exit=0"));
    EXPECT_EQ(tmux.screen().at(0), farewell);
    const std::string output = tmux.output();
    const auto wide = std::find_if(output.begin(), output.end(), [](char byte) {
        return static_cast<unsigned char>(byte) >= 0x80;
    });
    EXPECT_EQ(wide, output.end()) << "a byte above ASCII at " << (wide - output.begin()) << " of "
                                  << output.size();
}

// tmux, like VTE, keeps a cleared screen in its history: the intro must never get there. After
// the run the history holds the user's lines, then the command, then the farewell.
TEST(TerminalProgram, LeavesTheUsersLinesAndOnlyTheFarewellInTheScrollback) {
    TmuxSession tmux(80, 25);
    tmux.run("printf 'one\\ntwo\\n'");
    ASSERT_TRUE(tmux.wait_for_text("two"));
    tmux.run(std::string(ZORBLANE_BINARY) + "; echo exit=$?");
    ASSERT_TRUE(tmux.wait_for_text("Please input SPEED"));
    tmux.type("5");
    ASSERT_TRUE(tmux.wait_for([](const auto& screen) { return picture_rows(screen) > 5; }));
    tmux.press("Escape");
    ASSERT_TRUE(tmux.wait_for_text("exit=0"));
    const std::vector<std::string> lines = tmux.history_and_screen();
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    const auto two = std::find(lines.begin(), lines.end(), "two");
    ASSERT_NE(two, lines.end()) << all;
    ASSERT_GE(lines.end() - two, 4) << all;
    EXPECT_EQ(two[-1], "one") << all;
    EXPECT_NE(two[1].find("; echo exit=$?"), std::string::npos) << all;
    EXPECT_EQ(two[2], farewell) << all;
    EXPECT_EQ(two[3], "exit=0") << all;
    EXPECT_EQ(all.find("SPEED"), std::string::npos) << "none of the intro: " << all;
}

// At 20 x 5 the prompt shows, wrapped; the farewell is left whole, wrapped by the terminal, so
// that widening it (tmux rejoins wrapped lines) shows it on one row again.
TEST(TerminalProgram, WrapsThePromptAndLeavesTheWholeFarewellOnATinyTerminal) {
    TmuxSession tmux(20, 5);
    start(tmux);
    ASSERT_TRUE(tmux.wait_for_text("SPEED (1 to 9):")) << "wrapped after a blank";
    std::string intro;
    for (const std::string& row : tmux.screen()) intro += row + "\n";
    EXPECT_NE(intro.find("   Please input\nSPEED (1 to 9):\n"), std::string::npos) << intro;
    tmux.type("5");
    ASSERT_TRUE(tmux.wait_for([](const auto& screen) { return picture_rows(screen) > 1; }));
    tmux.press("Escape");
    ASSERT_TRUE(tmux.wait_for_text("exit=0"));
    tmux.resize(80, 10);
    // Widened, tmux brings rows back from its history above: the farewell is among them.
    std::vector<std::string> rows;
    const bool whole = tmux.wait_for([&](const auto& screen) {
        rows = screen;
        const auto found = std::find(screen.begin(), screen.end(), farewell);
        return found != screen.end() && found + 1 != screen.end() && found[1] == "exit=0";
    });
    std::string shown;
    for (const std::string& row : rows) shown += row + "\n";
    EXPECT_TRUE(whole) << shown;
}

TEST(TerminalProgram, ReportsWhatTheTerminalAnsweredAndGivesItBack) {
    TmuxSession tmux(100, 40);
    start(tmux, "--terminal-report");
    ASSERT_TRUE(tmux.wait_for_text("exit=0"));
    std::string shown;
    for (const std::string& row : tmux.screen()) shown += row + "\n";
    for (const char* line : {"zorblane ", " terminal report", "  TERM: ", "  as sent: \\e[",
                             "  picture: block symbols", "  colours: 256"})
        EXPECT_NE(shown.find(line), std::string::npos) << line << " in\n" << shown;
    expect_terminal_given_back(tmux);
}

TEST(TerminalProgram, GivesTheTerminalBackWhenASignalEndsIt) {
    const struct {
        int number;
        const char* name;
    } signals[] = {{SIGTERM, "TERM"}, {SIGHUP, "HUP"},  {SIGINT, "INT"}, {SIGQUIT, "QUIT"},
                   {SIGSEGV, "SEGV"}, {SIGABRT, "ABRT"}};  // the last two as crashes
    for (const auto& signal : signals) {
        TmuxSession tmux(80, 25);
        start(tmux);
        ASSERT_TRUE(tmux.wait_for_text("Please input SPEED")) << signal.name;
        tmux.type("5");
        ASSERT_TRUE(tmux.wait_for([](const auto& screen) { return picture_rows(screen) > 5; }))
            << signal.name;
        const std::string pid = slurp(tmux.folder() / "pid");
        ASSERT_FALSE(pid.empty());
        std::system(("kill -" + std::string(signal.name) + " " + pid).c_str());
        const std::string status = "exit=" + std::to_string(128 + signal.number);
        ASSERT_TRUE(tmux.wait_for_text(status)) << signal.name;
        expect_terminal_given_back(tmux);
        EXPECT_TRUE(in_own_colours(row_with(tmux, status), status))
            << signal.name
            << ": the shell's text is in its own colours: " << row_with(tmux, status);
    }
}

// Ctrl-Z is a key to the demo; a stop from outside (kill -TSTP, or a job control shell's suspend)
// gives the terminal back and stops; fg brings the picture back. A stop the program cannot
// notice (SIGSTOP), then SIGCONT without fg, leaves it in the background drawing nothing.
TEST(TerminalProgram, StopsGivingTheTerminalBackAndDrawsAgainOnlyInTheForeground) {
    TmuxSession tmux(80, 25);
    const std::string folder = tmux.folder().string();
    tmux.run("cd '" + folder + "' && stty -g > before; sh -c 'echo $$ > pid; exec " +
             std::string(ZORBLANE_BINARY) + "'");
    ASSERT_TRUE(tmux.wait_for_text("Please input SPEED"));
    tmux.type("5");
    ASSERT_TRUE(tmux.wait_for([](const auto& screen) { return picture_rows(screen) > 5; }));
    const std::string pid = slurp(tmux.folder() / "pid");
    std::system(("kill -TSTP " + pid).c_str());
    ASSERT_TRUE(tmux.wait_for_text("Stopped"));
    tmux.run("stty -g > stopped; echo plain'' text");
    ASSERT_TRUE(tmux.wait_for([](const auto& screen) {
        return std::find(screen.begin(), screen.end(), "plain text") != screen.end();
    }));
    EXPECT_EQ(slurp(tmux.folder() / "before"), slurp(tmux.folder() / "stopped"));
    EXPECT_EQ(tmux.format("#{alternate_on}"), "0");
    EXPECT_EQ(tmux.format("#{cursor_flag}"), "1");
    EXPECT_TRUE(in_own_colours(row_with(tmux, "plain text"), "plain text"))
        << row_with(tmux, "plain text");

    tmux.run("fg");
    ASSERT_TRUE(tmux.wait_for([](const auto& screen) { return picture_rows(screen) > 5; }))
        << "the picture comes back";
    EXPECT_EQ(tmux.format("#{alternate_on}"), "1");

    std::system(("kill -STOP " + pid).c_str());
    ASSERT_TRUE(tmux.wait_for_text("Stopped"));
    std::this_thread::sleep_for(300ms);
    const std::string written = tmux.output();
    std::system(("kill -CONT " + pid).c_str());
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(tmux.output().size(), written.size()) << "drawn from the background";
    // The picture of before the stop is still on the alternate screen: new frames tell that the
    // program has the terminal again, and Escape is no longer the shell's.
    // An answer to a frame's query on its way at the uncatchable stop may have reached the
    // shell's line: C-u clears it.
    const std::size_t stopped_output = tmux.output().size();
    tmux.press("C-u");
    tmux.run("fg");
    ASSERT_TRUE(
        tmux.wait_for([&](const auto&) { return tmux.output().size() > stopped_output + 2000; }));

    tmux.press("Escape");
    // The farewell shows before the program has given the terminal back, and what is typed
    // until then is the program's: the shell's prompt below it says the program has ended.
    ASSERT_TRUE(tmux.wait_for([](const std::vector<std::string>& screen) {
        return screen.size() > 1 && screen[0] == farewell && screen[1].starts_with("$");
    }));
    tmux.run("echo exit=$?; stty -g > after");
    ASSERT_TRUE(tmux.wait_for_text("exit=0"));
    expect_terminal_given_back(tmux);
}

TEST(TerminalProgram, FinishesItsRecordingsWhenASignalEndsItAndGivesTheTerminalBack) {
    for (const auto& [number, name] : {std::pair{SIGINT, "INT"}, std::pair{SIGTERM, "TERM"}}) {
        TmuxSession tmux(80, 25);
        start(tmux, "--record=run.gif --record=frames");
        ASSERT_TRUE(tmux.wait_for_text("Please input SPEED")) << name;
        tmux.type("5");
        ASSERT_TRUE(tmux.wait_for([](const auto& screen) { return picture_rows(screen) > 5; }));
        std::system(("kill -" + std::string(name) + " " + slurp(tmux.folder() / "pid")).c_str());
        ASSERT_TRUE(tmux.wait_for_text("exit=" + std::to_string(128 + number))) << name;
        expect_terminal_given_back(tmux);
        const auto gif = testing::read_gif(tmux.folder() / "run.gif");
        EXPECT_GE(gif.size(), 2u) << name << ": the intro and the animation so far";
        const auto pictures = testing::read_gif_pictures(tmux.folder() / "run.gif");
        const auto first_png = tmux.folder() / "frames" / frame_name(1);
        EXPECT_FALSE(testing::difference_from_png_frame(pictures.front(), read_png(first_png)))
            << name << ": the intro first";
        EXPECT_FALSE(std::filesystem::exists(tmux.folder() / "run.gif.partial")) << name;
    }
}

TEST(TerminalProgram, HeadlessAndPlainLineRunsGiveTheKeyboardTerminalBackOnSignalsToo) {
    for (const char* arguments : {"--display=headless", "--display=terminal"}) {
        TmuxSession tmux(80, 25);
        if (std::string(arguments) == "--display=terminal")
            tmux.run("export TERM=dumb");  // plain lines
        start(tmux, arguments);
        ASSERT_TRUE(tmux.wait_for(
            [&](const auto&) { return std::filesystem::exists(tmux.folder() / "pid"); }));
        std::this_thread::sleep_for(300ms);
        std::system(("kill -TERM " + slurp(tmux.folder() / "pid")).c_str());
        ASSERT_TRUE(tmux.wait_for_text("exit=143")) << arguments;
        expect_terminal_given_back(tmux);
    }
}

TEST(TerminalProgram, GivesTheTerminalBackOnEveryOtherWayOut) {
    const struct {
        const char* what;
        const char* command;  // how the program is started, its keys already given
        const char* keys;     // typed once the prompt shows
        const char* screen_shows;
    } cases[] = {
        {"input ending at the prompt", "printf \"\" | ", "", nullptr},
        {"input ending mid-animation", "printf \"5%40s\" \"\" | ", "", nullptr},
        {"Escape in redirected input", "printf \"5   \\\\033\" | ", "", " THANX FOR YOU"},
        {"the error path's key wait", "", "5 ", "Hit any key to return to system"},
    };
    for (const auto& test : cases) {
        TmuxSession tmux(80, 25);
        const std::string folder = tmux.folder().string();
        const std::string arguments = std::string(test.keys).empty() ? "" : "--no-graphics";
        tmux.run("cd '" + folder + "' && sh -c 'stty -g > before; " + test.command +
                 ZORBLANE_BINARY + " " + arguments + "; echo exit=$?; stty -g > after'");
        if (*test.keys) {
            ASSERT_TRUE(tmux.wait_for_text("Please input SPEED")) << test.what;
            tmux.type(std::string(1, test.keys[0]));
            ASSERT_TRUE(tmux.wait_for_text("Hit any key")) << test.what;
            tmux.type(test.keys + 1);
        }
        ASSERT_TRUE(tmux.wait_for_text("exit=0")) << test.what;
        if (test.screen_shows) {
            EXPECT_TRUE(tmux.wait_for_text(test.screen_shows)) << test.what;
        }
        expect_terminal_given_back(tmux);
    }
}

TEST(TerminalProgram, TakesCtrlCAsAKeyAndShowsALargerPicture) {
    TmuxSession tmux(160, 50);
    start(tmux, "--terminal-symbols=quadrants");
    ASSERT_TRUE(tmux.wait_for_text("Please input SPEED"));
    tmux.press("C-c");
    ASSERT_TRUE(tmux.wait_for([&](const auto&) { return bells(tmux) == 1; }, 3s))
        << "Ctrl-C is key 3: a beep";
    tmux.type("3");
    ASSERT_TRUE(tmux.wait_for([](const auto& screen) { return picture_rows(screen) > 10; }))
        << "the picture";
    tmux.press("C-c");
    tmux.press("C-z");
    tmux.press("C-F5");
    tmux.press("S-F12");
    std::this_thread::sleep_for(300ms);
    EXPECT_GT(picture_rows(tmux.screen()), 10)
        << "neither Ctrl-C nor Ctrl-Z stops it, nor the screenshot keys";
    EXPECT_TRUE(std::filesystem::exists(tmux.folder() / "zorblane-0001.png"))
        << "Ctrl+F5 saved the screen";
    EXPECT_TRUE(std::filesystem::exists(tmux.folder() / "zorblane-0002.png"))
        << "Shift+F12 saved the screen";
    tmux.press("Escape");
    ASSERT_TRUE(tmux.wait_for_text("exit=0"));
    EXPECT_EQ(tmux.screen().at(0), farewell);
    EXPECT_EQ(tmux.screen().at(1),
              "zorblane: saved the screen as " + (tmux.folder() / "zorblane-0001.png").string())
        << "said once the terminal is given back, under the farewell";
    expect_terminal_given_back(tmux);
}

// /proc takes no new files.
TEST(TerminalProgram, SaysWhyTheScreenCouldNotBeSaved) {
    TmuxSession tmux(80, 25);
    tmux.run("cd /proc && " + std::string(ZORBLANE_BINARY) + "; echo exit=$?");
    ASSERT_TRUE(tmux.wait_for_text("Please input SPEED"));
    tmux.press("C-F5");
    tmux.type("5");
    tmux.press("Escape");
    ASSERT_TRUE(tmux.wait_for_text("exit=0"));
    EXPECT_EQ(tmux.screen().at(1), "zorblane: could not save the screen in /proc");
}

// Where the terminal cannot show the demo, one line on standard error says why, before the run.
TEST(TerminalProgram, SaysWhyNothingOrPlainLinesAreShown) {
    const struct {
        const char* command;
        const char* hint;
    } cases[] = {
        {"printf '5\\033' | zorblane | cat",
         "zorblane: standard output is not a terminal: running headless, nothing is shown"},
        {"printf '5 ' | (unset TERM; zorblane)",
         "zorblane: TERM is not set: the text screens as plain lines, without the graphics modes"},
        {"printf '5 ' | (unset TERM; zorblane --display=terminal) | cat",  // as over ssh without -t
         "zorblane: standard output is not a terminal (ssh -t gives one): the text screens as "
         "plain lines"},
    };
    for (const auto& test : cases) {
        TmuxSession tmux(200, 25);
        tmux.run("zorblane() { " + std::string(ZORBLANE_BINARY) + " \"$@\"; }; " + test.command +
                 "; echo exit=$?");
        const bool ended = tmux.wait_for_text("exit=0");
        std::string shown;
        for (const std::string& row : tmux.screen()) shown += row + "\n";
        ASSERT_TRUE(ended) << test.command << "\n" << shown;
        EXPECT_NE(shown.find(test.hint), std::string::npos) << test.command << "\n" << shown;
    }
    TmuxSession dumb(200, 25);
    dumb.run("printf '5 ' | TERM=dumb " + std::string(ZORBLANE_BINARY) + "; echo exit=$?");
    ASSERT_TRUE(dumb.wait_for_text("exit=0"));
    std::string shown;
    for (const std::string& row : dumb.screen()) shown += row + "\n";
    EXPECT_EQ(shown.find("zorblane: TERM"), std::string::npos) << "TERM=dumb is asked for";
}

TEST(TerminalProgram, WritesPlainLinesAndReportsTheMissingGraphicsOnADumbTerminal) {
    TmuxSession tmux(80, 25);
    tmux.run("export TERM=dumb");
    start(tmux);
    ASSERT_TRUE(tmux.wait_for_text("Please input SPEED"));
    tmux.type("5");
    ASSERT_TRUE(tmux.wait_for_text("Hit any key to return to system"));
    EXPECT_TRUE(tmux.wait_for_text("Illegal function call in module KAVORIN  at address "));
    tmux.type(" ");
    ASSERT_TRUE(tmux.wait_for_text("exit=0"));
    expect_terminal_given_back(tmux);
}

// Inside mosh, whose server answers for itself (TERM=xterm there, no COLORTERM), the program is
// told apart by those answers and sends 24-bit colours, which mosh passes on: tmux, mosh's
// client's terminal here, keeps them as sent. The farewell goes with mosh's client, which
// leaves its alternate screen once the program, its command, has ended.
TEST(TerminalProgram, SendsTwentyFourBitColoursInsideMosh) {
    TmuxSession tmux(80, 25);
    // mosh-server picks a free port (-p 0) and says it with its key; it would take the pane's
    // TMUX for its own terminal's, and gives up 30 s after its client went (a failed test's).
    tmux.run("cd '" + tmux.folder().string() +
             "' && env -u TMUX -u TMUX_PANE LANG=C.UTF-8 MOSH_SERVER_NETWORK_TMOUT=30 mosh-server "
             "new -p 0 -- " +
             std::string(ZORBLANE_BINARY) +
             " --display=terminal > server 2> server.log && "
             "LANG=C.UTF-8 MOSH_KEY=$(awk '/^MOSH CONNECT/ { print $4 }' server) mosh-client "
             "127.0.0.1 $(awk '/^MOSH CONNECT/ { print $3 }' server); echo mosh=$?");
    ASSERT_TRUE(tmux.wait_for_text("Please input SPEED", 20s)) << row_with(tmux, "mosh");
    EXPECT_NE(row_with(tmux, "Coded by").find("\x1b[38;2;85;85;255m"), std::string::npos)
        << "light blue: " << row_with(tmux, "Coded by");
    EXPECT_NE(row_with(tmux, "Please input").find("\x1b[38;2;170;170;170m"), std::string::npos)
        << "light grey: " << row_with(tmux, "Please input");
    tmux.type("5");
    ASSERT_TRUE(tmux.wait_for([&](const auto&) {
        for (const std::string& row : tmux.screen_with_colours())
            if (has_blocks(row) && row.find("38;2;85;85;255m") != std::string::npos) return true;
        return false;
    })) << "the picture in 24-bit colours";
    tmux.press("Escape");
    EXPECT_TRUE(tmux.wait_for_text("mosh=0", 20s));
}

}  // namespace
}  // namespace zorblane
