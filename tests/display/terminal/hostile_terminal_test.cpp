// SPDX-License-Identifier: GPL-2.0-or-later
// Terminals that do not behave: one that never answers the start-up queries, one that answers
// with garbage and very long replies, one of a single cell, and one resized many times a second.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "support/pty_program.h"

namespace zorblane {
namespace {

using testing::PtyProgram;
using namespace std::chrono_literals;

const std::string intro = "SPEED";  // one word: blanks between words are skipped, not written

TEST(HostileTerminal, ThatNeverAnswersStillGetsTheIntroPromptly) {
    const auto start = std::chrono::steady_clock::now();
    PtyProgram program({ZORBLANE_BINARY}, 80, 25);
    ASSERT_TRUE(program.wait_for(intro, 5s));
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    // The queries wait a second for answers; this only catches a start that waits for ever.
    EXPECT_LT(waited.count(), 2000) << "the intro took " << waited.count() << " ms";
    program.write("5");
    std::this_thread::sleep_for(200ms);
    program.write("\x1b");
    EXPECT_EQ(program.wait_for_exit(), 0);
}

TEST(HostileTerminal, ThatAnswersGarbageAndLongRepliesIsNotConfused) {
    PtyProgram program({ZORBLANE_BINARY}, 80, 25);
    ASSERT_TRUE(program.wait_for("\x1b[c", 5s)) << "the queries end with device attributes";
    std::mt19937 random(11);
    std::string garbage = "\x1b[?" + std::string(20000, '9') + "u";  // an endless number
    garbage += "\x1b_G" + std::string(30000, 'x') + "\x1b\\";        // a huge graphics answer
    garbage += "\x1b[6;999999999;999999999t";                        // an absurd cell size
    for (int i = 0; i < 2000; ++i)
        garbage += static_cast<char>(random() % 32 == 0 ? 0x1b : 0x40 + random() % 32);
    garbage += "\x1b[?62;4c";
    program.write(garbage);
    ASSERT_TRUE(program.wait_for(intro, 5s));
    program.write("5");
    std::this_thread::sleep_for(300ms);
    program.write("\x1b");
    EXPECT_EQ(program.wait_for_exit(), 0) << "garbage must not have ended or stuck the run";
}

// An answer's pieces far apart (a slow link), or a control string far longer than any answer,
// must never become keys: a digit among them would start the demo, anything else would beep.
TEST(HostileTerminal, AnswersInSlowPiecesAndOverLongStringsNeverBecomeKeys) {
    const struct {
        const char* what;
        std::vector<std::string> pieces;  // written 80 ms apart, the first once the queries are in
    } cases[] = {
        {"device attributes split", {"\x1b[?6", "4;4c"}},
        {"the cell size split", {"\x1b[6;1", "6;8t", "\x1b[?64;4c"}},
        {"a DCS of 1 MB in pieces",
         {"\x1b[?64;4c\x1bP" + std::string(300000, '4'), std::string(400000, '5'),
          std::string(348576, '6') + "\x1b\\"}},
    };
    for (const auto& test : cases) {
        PtyProgram program({ZORBLANE_BINARY, "--terminal-graphics=symbols"}, 80, 25);
        ASSERT_TRUE(program.wait_for("\x1b[c", 5s)) << test.what;
        for (const std::string& piece : test.pieces) {
            program.write(piece);
            std::this_thread::sleep_for(80ms);
        }
        ASSERT_TRUE(program.wait_for(intro, 5s)) << test.what;
        program.wait_for("never", 500ms);
        EXPECT_EQ(program.output().find("\x1b[?1049h"), std::string::npos)
            << test.what << ": the demo started";
        EXPECT_EQ(program.output().find('\a'), std::string::npos) << test.what << ": a beep";
        program.write("\x1b");  // the demo's first key: a beep, so keys are read again
        EXPECT_TRUE(program.wait_for("\a", 5s)) << test.what;
        program.hang_up();
        program.wait_for_exit();
    }
}

// A paste at the prompt fills the PC's fifteen-key buffer and the rest is dropped: a few beeps,
// and the digit after it starts the demo at once instead of minutes later.
TEST(HostileTerminal, PasteAtThePromptCannotHoldBackTheDigitAfterIt) {
    PtyProgram program({ZORBLANE_BINARY, "--terminal-graphics=symbols"}, 80, 25);
    ASSERT_TRUE(program.wait_for(intro, 5s));
    program.write(std::string(10000, 'x') + "5");
    ASSERT_TRUE(program.wait_for("\x1b[?1049h", 5s)) << "the picture, from the digit";
    const std::string& output = program.output();
    const auto beeps = std::count(output.begin(), output.end(), '\a');
    EXPECT_GE(beeps, 1);
    EXPECT_LE(beeps, 40) << "fifteen keys and a beep a read for the dropped ones";
    program.write("\x1b");
    EXPECT_EQ(program.wait_for_exit(), 0);
}

// The sizes of the sixel images written after offset, from their raster attributes.
std::vector<std::pair<int, int>> sixel_sizes(const std::string& output, std::size_t offset = 0) {
    std::vector<std::pair<int, int>> sizes;
    const std::string start = "q\"1;1;";
    for (std::size_t at = output.find(start, offset); at != std::string::npos;
         at = output.find(start, at + 1)) {
        int width = 0, height = 0;
        if (std::sscanf(output.c_str() + at + start.size(), "%d;%d", &width, &height) == 2)
            sizes.emplace_back(width, height);
    }
    return sizes;
}

// A font size change keeps the window and changes the cell: the window size's pixels say so at
// the SIGWINCH, and the picture keeps the 4:3 shape in whole cells (80 x 24 free cells: 64 x 24
// of them).
TEST(HostileTerminal, PictureFollowsTheCellSizeAcrossFontSizeChanges) {
    PtyProgram program({ZORBLANE_BINARY, "--terminal-graphics=sixel"}, 80, 25);
    ASSERT_TRUE(program.wait_for(intro, 5s));
    program.resize(80, 25, 640, 400);  // cells of 8 x 16
    std::this_thread::sleep_for(100ms);
    program.write("5");
    ASSERT_TRUE(program.wait_for("q\"1;1;512;384", 5s));
    const std::size_t before = program.output().size();
    program.resize(80, 25, 1280, 800);  // the font twice as large, the same cells
    ASSERT_TRUE(program.wait_for("q\"1;1;1024;768", 5s))
        << "the picture after the change: " << sixel_sizes(program.output(), before).size();
    program.write("\x1b");
    EXPECT_EQ(program.wait_for_exit(), 0);
}

// Answers each frame's device attributes query, as a terminal does, so that the answer-paced
// picture goes on, for the duration or until done says so; queries already answered are counted
// in answered.
void answer_frames(
    PtyProgram& program, std::size_t& answered, std::chrono::milliseconds duration,
    const std::function<bool()>& done = [] { return false; }) {
    const auto deadline = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < deadline && !done()) {
        program.wait_for("never", 20ms);
        std::size_t queries = 0;
        for (std::size_t at = program.output().find("\x1b[c"); at != std::string::npos;
             at = program.output().find("\x1b[c", at + 1))
            ++queries;
        for (; answered < queries; ++answered) program.write("\x1b[?62;4c");
    }
}

// VTE tells the text area in pixels (CSI 14 t) but not the cell, nor the window size's pixels:
// the cell is the area over the cells (10 x 19 here), and after a resize it is taken again only
// from an answer given after it, never from the old area over the new size (6 x 11).
TEST(HostileTerminal, PictureTakesTheCellFromTheTextAreaWhereThatIsAllTheTerminalSays) {
    PtyProgram program({ZORBLANE_BINARY, "--terminal-graphics=sixel"}, 80, 25);
    ASSERT_TRUE(program.wait_for("\x1b[c", 5s));
    program.write("\x1b[4;475;800t\x1b[?62;4c");
    std::size_t answered = 1;
    ASSERT_TRUE(program.wait_for(intro, 5s));
    program.write("5");
    ASSERT_TRUE(program.wait_for("\x1b\\", 5s)) << "a sixel image";
    answer_frames(program, answered, 200ms);
    auto sizes = sixel_sizes(program.output());
    ASSERT_FALSE(sizes.empty());
    // 24 free rows of 19 pixels; a 2:1 guess would give at most 24 x 16.
    EXPECT_GT(sizes.back().second, 23 * 19 - 6);
    EXPECT_LE(sizes.back().second, 24 * 19);

    const std::size_t before = program.output().size();
    program.resize(120, 40);
    ASSERT_TRUE(program.wait_for("\x1b[14t", 5s)) << "the text area asked again";
    answer_frames(program, answered, 300ms);  // a slow answer: meanwhile the old cell
    program.write("\x1b[4;760;1200t");
    answer_frames(program, answered, 10s, [&] {
        sizes = sixel_sizes(program.output(), before);
        return !sizes.empty() && sizes.back().second > 38 * 19 - 6;
    });
    ASSERT_FALSE(sizes.empty());
    for (const auto& [width, height] : sizes)
        EXPECT_GT(height, 23 * 19 - 6) << width << " x " << height << ": cells of the old area";
    EXPECT_GT(sizes.back().second, 38 * 19 - 6);
    EXPECT_LE(sizes.back().second, 39 * 19);
    EXPECT_NEAR(sizes.back().first * 3.0 / sizes.back().second, 4.0, 0.2);
    program.write("\x1b");
    EXPECT_EQ(program.wait_for_exit(), 0);
}

// A terminal reporting an absurd size gets a picture of bounded size (and memory stays bounded,
// which the benches measure), not std::bad_alloc.
TEST(HostileTerminal, ReportingAnAbsurdSizeGetsABoundedPicture) {
    PtyProgram program({ZORBLANE_BINARY, "--terminal-graphics=sixel"}, 80, 25);
    ASSERT_TRUE(program.wait_for(intro, 5s));
    program.resize(65535, 65535, 65535, 65535);
    std::this_thread::sleep_for(200ms);
    program.resize(5000, 2000, 65535, 65535);
    std::this_thread::sleep_for(200ms);
    const std::size_t before = program.output().size();
    program.write("5");
    ASSERT_TRUE(program.wait_for("\x1b\\", 20s)) << "a sixel image";
    std::this_thread::sleep_for(300ms);
    program.write("\x1b");
    EXPECT_EQ(program.wait_for_exit(30s), 0);
    const auto sizes = sixel_sizes(program.output(), before);
    ASSERT_FALSE(sizes.empty());
    for (const auto& [width, height] : sizes) {
        EXPECT_LE(width, 2880);
        EXPECT_LE(height, 2160);
    }
}

TEST(HostileTerminal, OfASingleCellRunsTheDemo) {
    PtyProgram program({ZORBLANE_BINARY, "--terminal-graphics=symbols"}, 1, 1);
    std::this_thread::sleep_for(400ms);
    program.write("5");
    std::this_thread::sleep_for(300ms);
    program.write("\x1b");
    EXPECT_EQ(program.wait_for_exit(), 0);
}

TEST(HostileTerminal, ResizedManyTimesASecondMidAnimationKeepsRunning) {
    PtyProgram program({ZORBLANE_BINARY, "--terminal-graphics=symbols"}, 80, 25);
    ASSERT_TRUE(program.wait_for(intro, 5s));
    program.write("5");
    std::this_thread::sleep_for(200ms);
    for (int i = 0; i < 100; ++i) {
        program.resize(20 + (i * 37) % 180, 5 + (i * 13) % 55);
        std::this_thread::sleep_for(10ms);
    }
    program.resize(80, 25);
    std::this_thread::sleep_for(200ms);
    const std::size_t before = program.output().size();
    program.wait_for("\x1b[?2026l\x1b[?2026h", 1s);  // frames keep coming
    EXPECT_GT(program.output().size(), before);
    program.write("\x1b");
    EXPECT_EQ(program.wait_for_exit(), 0);
}

// Started as a session of its own (as `ssh -t host zorblane` or `xterm -e zorblane` start it), no
// shell could continue a stopped program: the kernel discards the stop, so the terminal must not
// have been given back for it.
TEST(HostileTerminal, StopSignalWithNoShellToContinueIsIgnoredWithoutTouchingTheTerminal) {
    PtyProgram program({ZORBLANE_BINARY, "--terminal-graphics=symbols"}, 80, 25);
    ASSERT_TRUE(program.wait_for(intro, 5s));
    program.write("5");
    ASSERT_TRUE(program.wait_for("\x1b[?1049h", 5s));
    std::this_thread::sleep_for(200ms);
    const std::size_t before = program.output().size();
    kill(program.pid(), SIGTSTP);
    std::this_thread::sleep_for(500ms);
    program.wait_for("never", 300ms);
    const std::string after = program.output().substr(before);
    EXPECT_EQ(after.find("\x1b[?1049l"), std::string::npos) << "the picture was left";
    EXPECT_EQ(program.local_modes() & (ICANON | ECHO), 0u) << "still in raw mode";
    EXPECT_GT(after.size(), 1000u) << "frames keep coming";
    program.write("\x1b");
    ASSERT_TRUE(program.wait_for("THANX", 5s)) << "Escape is still a key";
    EXPECT_EQ(program.wait_for_exit(), 0);
}

// After a run on a terminal that stopped reading: what it never took is discarded, so the restore
// lands behind the last frame's bytes, and raw mode is over.
void expect_given_back(PtyProgram& program, const char* what) {
    std::string output = program.output();
    for (std::string more = program.take_output(500); !more.empty(); more = program.take_output(0))
        output += more;
    const std::size_t entered = output.rfind("\x1b[?1049h");
    ASSERT_NE(entered, std::string::npos) << what;
    EXPECT_NE(output.find("\x1b[?1049l", entered), std::string::npos)
        << what << ": the alternate screen was left";
    EXPECT_TRUE(output.ends_with("\x1b[0m\x1b[?25h")) << what << ": colours and cursor put back";
    EXPECT_EQ(program.local_modes() & (ICANON | ECHO), unsigned{ICANON | ECHO}) << what;
}

long long milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

// A terminal that stops reading (frozen, or flow-stopped): the program's writes fill the buffer
// between them, and SIGTERM must still end it, the restore giving up instead of blocking; while
// a recording is made the signal is held, the run ends and the recording is finished, and the
// writes under way give up too. The bounds are generous: a run that waits on its terminal takes
// for ever, or at least the 10 s of the test's wait.
TEST(HostileTerminal, ThatStopsReadingStillLetsASignalEndTheProgram) {
    const std::filesystem::path recording = std::filesystem::path(ZORBLANE_TEST_OUTPUT) /
                                            ("stalled-" + std::to_string(getpid()) + ".gif");
    const struct {
        const char* what;
        std::vector<std::string> arguments;
    } cases[] = {
        {"showing the picture", {ZORBLANE_BINARY, "--terminal-graphics=sixel"}},
        {"recording too",
         {ZORBLANE_BINARY, "--terminal-graphics=sixel", "--record=" + recording.string()}},
    };
    std::filesystem::create_directories(recording.parent_path());
    for (const auto& test : cases) {
        std::filesystem::remove(recording);
        PtyProgram program(test.arguments, 200, 60);
        ASSERT_TRUE(program.wait_for(intro, 5s)) << test.what;
        program.resize(200, 60, 1600, 960);
        program.write("5");
        ASSERT_TRUE(program.wait_for("\x1b[?1049h", 5s)) << test.what;
        std::this_thread::sleep_for(1500ms);  // unread: the buffer fills and the writes wait
        const auto start = std::chrono::steady_clock::now();
        kill(program.pid(), SIGTERM);
        EXPECT_EQ(program.wait_for_exit(10s, PtyProgram::Reading::stopped), 128 + SIGTERM)
            << test.what;
        EXPECT_LT(milliseconds_since(start), 3000) << test.what;
        expect_given_back(program, test.what);
    }
    EXPECT_GT(std::filesystem::file_size(recording), 0u) << "the recording was finished";
}

// Escape typed at a terminal that has stopped reading still reaches the demo: the write waiting
// for the terminal reads the keys meanwhile and gives way to them.
TEST(HostileTerminal, ThatStopsReadingStillEndsTheRunOnEscape) {
    for (const char* graphics : {"--terminal-graphics=sixel", "--terminal-graphics=symbols"}) {
        PtyProgram program({ZORBLANE_BINARY, graphics}, 200, 60);
        ASSERT_TRUE(program.wait_for(intro, 5s)) << graphics;
        program.resize(200, 60, 1600, 960);
        program.write("5");
        ASSERT_TRUE(program.wait_for("\x1b[?1049h", 5s)) << graphics;
        std::this_thread::sleep_for(1500ms);
        const auto start = std::chrono::steady_clock::now();
        program.write("\x1b", PtyProgram::Reading::stopped);
        EXPECT_EQ(program.wait_for_exit(10s, PtyProgram::Reading::stopped), 0) << graphics;
        EXPECT_LT(milliseconds_since(start), 4000) << graphics;
        expect_given_back(program, graphics);
    }
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A terminal that speaks the kitty keyboard protocol, with a job control shell: a stop pops the
// keyboard mode once, fg pushes it again, the end pops it once more.
TEST(HostileTerminal, KittyKeyboardModeIsPoppedOnceOnAStopAndPushedAgainOnResume) {
    PtyProgram shell({"/bin/bash", "--norc", "--noprofile", "-i"}, 80, 25);
    const std::filesystem::path pid_file = std::filesystem::path(ZORBLANE_TEST_OUTPUT) /
                                           ("kitty-keyboard-" + std::to_string(getpid()));
    std::filesystem::create_directories(pid_file.parent_path());
    std::filesystem::remove(pid_file);
    shell.write("sh -c 'echo $$ > " + pid_file.string() + "; exec " + ZORBLANE_BINARY +
                " --terminal-graphics=symbols'\n");
    ASSERT_TRUE(shell.wait_for("\x1b[?u", 5s)) << "the kitty keyboard query";
    ASSERT_TRUE(shell.wait_for("\x1b[c", 5s));
    shell.write("\x1b[?0u\x1b[?62;22c");
    ASSERT_TRUE(shell.wait_for(intro, 5s));
    shell.write("5");
    ASSERT_TRUE(shell.wait_for("\x1b[?1049h", 5s));
    std::ifstream in(pid_file);
    pid_t pid = 0;
    ASSERT_TRUE(in >> pid);
    kill(pid, SIGTSTP);
    ASSERT_TRUE(shell.wait_for("Stopped", 5s));
    const std::size_t stopped = shell.output().size();
    shell.write("fg\n");
    ASSERT_TRUE(shell.wait_for("\x1b[?1049h", 5s));
    shell.wait_for("never", 300ms);  // the frames after fg
    EXPECT_NE(shell.output().find("\x1b[>1u", stopped), std::string::npos) << "pushed again";
    shell.write("\x1b[27u");  // Escape, as the kitty keyboard protocol sends it
    ASSERT_TRUE(shell.wait_for("THANX", 10s));
    shell.write("exit\n");
    shell.wait_for_exit(5s);
    const std::string& output = shell.output();
    EXPECT_EQ(count_of(output, "\x1b[>1u"), 2u) << "pushed at the start and after fg";
    EXPECT_EQ(count_of(output, "\x1b[<u"), 2u) << "popped at the stop and at the end";
    EXPECT_LT(output.find("\x1b[<u"), stopped) << "popped before the shell took over";
}

TEST(HostileTerminal, ThatDisappearsEndsTheRun) {
    const struct {
        const char* what;
        std::vector<std::string> command;
        int status;
    } cases[] = {
        {"hung up: SIGHUP, and the process ends of it", {ZORBLANE_BINARY}, 128 + SIGHUP},
        {"hung up under nohup: writes fail with EIO, and the run ends as at the end of input",
         {"/bin/sh", "-c", std::string("trap '' HUP; exec '") + ZORBLANE_BINARY + "'"},
         0},
    };
    for (const auto& test : cases) {
        PtyProgram program(test.command, 80, 25);
        ASSERT_TRUE(program.wait_for(intro, 5s)) << test.what;
        program.write("5");
        std::this_thread::sleep_for(300ms);
        program.hang_up();
        EXPECT_EQ(program.wait_for_exit(5s), test.status) << test.what;
    }
}

}  // namespace
}  // namespace zorblane
