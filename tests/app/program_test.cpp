// SPDX-License-Identifier: GPL-2.0-or-later
// The program as a user runs it: keys from a file or a pipe, frames recorded, exit codes and the
// messages on its standard output and error.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "display/common/png_file.h"
#include "screen/palette.h"
#include "support/expected_frame.h"
#include "support/gif_reader.h"
#include "support/image_compare.h"
#include "support/pty_program.h"
#include "support/scratch_files.h"

namespace zorblane {
namespace {

namespace fs = std::filesystem;

// What one run left behind; exit_code is -1 when the command did not exit normally, a value no
// test expects.
struct Result {
    int exit_code;
    std::string out, err;
};

fs::path scratch(const std::string& name) {
    return testing::fresh_folder("program", name);
}

// The frames in a folder, without its timing file.
int pngs_in(const fs::path& folder) {
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        files += entry.path().extension() == ".png";
    return files;
}

// Runs zorblane in folder with the given arguments (already quoted for the shell) and keys.
Result run(const fs::path& folder, const std::string& arguments, const std::string& keys) {
    // The temporary stream is closed at the end of this statement, so the keys are on disk before
    // the shell starts. Binary mode keeps control characters as they are.
    std::ofstream(folder / "keys", std::ios::binary) << keys;
    // Keys come from a file, so the program meets the end of input right after the last one. The
    // folder stands between single quotes and must not contain one itself.
    const std::string command = "cd '" + folder.string() + "' && '" ZORBLANE_BINARY "' " +
                                arguments + " <keys >stdout 2>stderr";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testing::file_contents(folder / "stdout"),
            testing::file_contents(folder / "stderr")};
}

// printf pads an empty string to 99 blanks, giving the keys 5, 99 spaces and Escape. The 5 brings
// the first frame and each space one more, hence 100 frames. The pipeline's status is that of its
// last command, the program.
TEST(Program, RecordsTheIntroEveryFrameAndTheFarewellFromPipedKeys) {
    const fs::path folder = scratch("record");
    const std::string command = "cd '" + folder.string() +
                                "' && printf '5%99s\\033' '' | '" ZORBLANE_BINARY
                                "' --display=headless --record=out";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(pngs_in(folder / "out"), 102) << "intro, 100 frames, farewell";

    // 720 is 80 cells of nine dots: the first and last pictures are text screens.
    EXPECT_EQ(read_png(folder / "out" / "0000001.png").width, 720);
    EXPECT_EQ(read_png(folder / "out" / "0000102.png").width, 720);

    // Frames 1 and 100: the pyramid at angles 1 and 1 + 99 * 0.125, with the pulse of that frame.
    for (int frame : {1, 100}) {
        char name[16];
        // The intro takes number 1, so frame n is in file n + 1: frame 100 is 0000101.png. Its
        // angle is 1 + 12.375 = 13.375.
        std::snprintf(name, sizeof name, "%07d.png", frame + 1);
        const Palette palette = testing::expected_palette(frame);
        const IndexedImage expected = testing::image_from(
            testing::expected_frame(1.0f + 0.125f * static_cast<float>(frame - 1)), palette);
        EXPECT_TRUE(testing::same_image(expected, read_png(folder / "out" / name),
                                        "recorded_frame_" + std::to_string(frame)));
    }
}

TEST(Program, EndsAtOnceWhenTheKeysRunOutAndTreatsCtrlCAsAKey) {
    const fs::path folder = scratch("keys");
    // The key string is in two pieces because a hex escape takes every hex digit that follows:
    // "\x035" would be the single character 5, and the Ctrl-C would be lost.
    const Result result = run(folder, "--display=headless --record=frames",
                              "\x03"
                              "5  ");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(pngs_in(folder / "frames"), 5)
        << "intro, three frames, and the text mode put back without a farewell";
}

TEST(Program, ReportsTheMissingGraphicsModeAndExitsWithZero) {
    const Result result = run(scratch("no_graphics"), "--no-graphics", "5");
    EXPECT_EQ(result.exit_code, 0);
    // Lines end in a line feed alone, as every program writing to a pipe or file does.
    EXPECT_EQ(result.out.substr(0, 53), "\nIllegal function call in module KAVORIN  at address ");
    // 53 characters of fixed text, 9 of address and the line feed. The address is checked by its
    // length alone.
    EXPECT_EQ(result.out.size(), 53u + 9 + 1) << result.out;
    EXPECT_EQ(result.out.find('\r'), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
}

// ssh host zorblane, without -t: standard input, output and error are pipes and there is no
// graphical session. Over ssh a person typed it and is told why nothing shows; started so
// without ssh, by a script, it keeps its standard error clean.
TEST(Program, SaysOverSshWithoutATerminalThatNothingIsShown) {
    const struct {
        const char* name;
        const char* variables;
        const char* arguments;
        const char* error;
    } cases[] = {
        {"over_ssh", "SSH_CONNECTION='192.0.2.1 50000 192.0.2.2 22'", "",
         "zorblane: standard output is not a terminal (ssh -t gives one): running headless, "
         "nothing is shown (--record=PATH keeps the screens)\n"},
        {"from_a_script", "", "", ""},
        {"over_ssh_recording", "SSH_CONNECTION='192.0.2.1 50000 192.0.2.2 22'", " --record=frames",
         ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const fs::path folder = scratch(std::string("no_terminal_") + test.name);
        std::ofstream(folder / "keys", std::ios::binary) << "5\033";
        const std::string command =
            "cd '" + folder.string() + "' && { cat keys | (env -u DISPLAY -u WAYLAND_DISPLAY " +
            "-u SSH_CONNECTION " + test.variables + " '" ZORBLANE_BINARY "'" + test.arguments +
            "; echo $? > status) | cat > stdout; } 2>&1 | cat > stderr";
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(testing::file_contents(folder / "status"), "0\n");
        EXPECT_EQ(testing::file_contents(folder / "stderr"), test.error);
    }
}

// Has ffprobe decode and count the frames, and returns its one line of fields. On failure the text
// returned matches no expected line, so the caller's check fails with a readable message.
std::string probe_video(const fs::path& video) {
    const fs::path probe = video.string() + ".probe";
    const std::string command =
        "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
        "stream=width,height,display_aspect_ratio,r_frame_rate,nb_read_frames -of compact '" +
        video.string() + "' > '" + probe.string() + "'";
    return std::system(command.c_str()) == 0 ? testing::file_contents(probe) : "ffprobe failed";
}

TEST(Program, RecordsVideosInEveryContainerAtTheRunsRateAndAFourByThreeShape) {
    const fs::path folder = scratch("video");
    // One 5 and 19 spaces give 20 frames; with intro and farewell that makes the 22 expected of
    // each file.
    const Result result = run(folder,
                              "--display=headless --record=run.mp4 --record=run.webm "
                              "--record=run.MKV --record=run.mov --record=run.avi",
                              "5" + std::string(19, ' ') + "\x1b");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // A 4:3 display of 800 lines would be 1066.67 pixels wide, while 600 lines give exactly 800,
    // which is why the WebM has a size of its own.
    const struct {
        const char* name;
        const char* size;
    } cases[] = {{"run.mp4", "width=1280|height=800"},
                 {"run.webm", "width=960|height=600"},  // WebM's display size is whole pixels
                 {"run.MKV", "width=1280|height=800"},
                 {"run.mov", "width=1280|height=800"},
                 {"run.avi", "width=1280|height=800"}};
    for (const auto& test : cases) {
        EXPECT_EQ(probe_video(folder / test.name),
                  "stream|" + std::string(test.size) +
                      "|display_aspect_ratio=4:3|r_frame_rate=70/1|nb_read_frames=22\n")
            << test.name << ": intro, 20 frames, farewell";
        // The temporary name must be gone once the video is complete.
        EXPECT_FALSE(fs::exists(folder / (std::string(test.name) + ".partial")));
    }
    // Has to come before the next run, which leaves a log in this same folder.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_FALSE(entry.path().string().ends_with("log")) << entry.path() << ": not asked for";

    // run.mp4 is still there from the first run, hence --overwrite.
    const Result asked =
        run(folder, "--display=headless --ffmpeg-log --overwrite --record=run.mp4", "5\x1b");
    ASSERT_EQ(asked.exit_code, 0) << asked.err;
    EXPECT_NE(testing::file_contents(folder / "run.mp4.ffmpeg-log").find("libx264"),
              std::string::npos)
        << "ffmpeg's messages kept when asked";
}

// Whether this machine lets a test mount a small file system of its own (a container may not).
bool can_mount_small_disks() {
    // Tries the very steps the full-disk test depends on. The mount is made in a namespace of its
    // own, so the machine's /mnt is not changed and the mount goes when the shell ends. If unshare
    // itself cannot run, the answer is no as well.
    return std::system(
               "unshare --user --map-root-user --mount sh -c "
               "'mount -t tmpfs -o size=64k tmpfs /mnt' 2>/dev/null") == 0;
}

// One case of a video that cannot be finished. The name is both the recording and part of the
// scratch folder's name, so two cases must not share it. By default no extra options are passed
// and the folder must end up empty.
struct NoRoom {
    const char* name;
    const char* limit;  // a shell command that makes the room small
    const char* reason;
    const char* options = "";
    const char* left = "";  // what stays in the folder
};

// Records a video where it cannot fit: the run must fail in one line and leave nothing behind.
void expect_failed_video(const NoRoom& test) {
    // The first word of the limit decides whether the script needs a namespace in which it may
    // mount.
    const bool mounts = std::string(test.limit).starts_with("mount");
    const fs::path folder = scratch(std::string("no_room_") + test.name);  // tests run in parallel
    fs::create_directories(folder / "room");
    // Keys, error output, status and listing stay outside "room", so they can be written when it
    // is full. After mounting on the current folder, the script enters "$PWD" again, since the
    // shell would otherwise still stand in the folder underneath the mount.
    std::ofstream(folder / "keys") << "5" << std::string(300, ' ') << "\x1b";
    // The run and the listing in one shell: a mount lasts as long as its namespace.
    std::ofstream(folder / "run.sh")
        << "cd room && " << test.limit << " && cd \"$PWD\" && '" ZORBLANE_BINARY
        << "' --display=headless " << test.options << " --record=" << test.name
        << " <../keys 2>../stderr\n"
        << "echo $? > ../status\nls -A > ../listing\n";
    const std::string shell =
        mounts ? "unshare --user --map-root-user --mount sh run.sh" : "sh run.sh";
    // The script ends with ls, so this status says only that the script itself worked; the
    // program's own status is read from the file.
    ASSERT_EQ(std::system(("cd '" + folder.string() + "' && " + shell).c_str()), 0);
    const std::string error = testing::file_contents(folder / "stderr");
    EXPECT_EQ(testing::file_contents(folder / "status"), "1\n") << test.name;
    // Searching backwards from position 0 can match at the start alone, so this tests the prefix.
    EXPECT_EQ(error.rfind("zorblane: cannot write " + std::string(test.name) + ": ", 0), 0u)
        << error;
    EXPECT_NE(error.find(test.reason), std::string::npos) << error;
    // Exactly one line feed: the failure is reported once, however many writes failed.
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_EQ(testing::file_contents(folder / "listing"), test.left)
        << test.name << ": no video, no log";
}

TEST(Program, AVideoPastTheFileSizeLimitSaysWhyInOneLineAndLeavesNoFile) {
    expect_failed_video(
        {"limit.mp4", "ulimit -f 20", "the file size limit (ulimit -f) is reached: "});
    expect_failed_video({"asked.mkv", "ulimit -f 20", "messages are in asked.mkv.ffmpeg-log",
                         "--ffmpeg-log", "asked.mkv.ffmpeg-log\n"});
}

TEST(Program, AVideoOnAFullDiskSaysWhyInOneLineAndLeavesNoFile) {
    // Skipped rather than failed, because being allowed to mount depends on the machine.
    if (!can_mount_small_disks()) GTEST_SKIP() << "cannot mount a small tmpfs here (unshare)";
    for (const char* name : {"full.mp4", "full.webm"})
        expect_failed_video(
            {name, "mount -t tmpfs -o size=64k tmpfs .", "No space left on device"});
    // The log does not fit either: it is said so, never named as holding the messages.
    expect_failed_video({"logged.mp4", "mount -t tmpfs -o size=64k tmpfs .",
                         "; ffmpeg's messages are lost: cannot write logged.mp4.ffmpeg-log: No "
                         "space left on device",
                         "--ffmpeg-log"});
}

TEST(Program, FinishesEveryRecordingOnAnEndingSignalThenEndsOfIt) {
    const struct {
        const char* name;
        int number;
    } signals[] = {{"INT", SIGINT}, {"TERM", SIGTERM}, {"HUP", SIGHUP}};
    for (const auto& signal : signals) {
        // In the script, exec turns the subshell holding the pipe into sleep itself, so $keys is
        // the process to kill afterwards. The wait for six pictures gives up after 200 rounds of
        // 0.05 s, about ten seconds, so a stuck run cannot hang the test there.
        const fs::path folder = scratch(std::string("signal_") + signal.name);
        // The keys stay open, so only the signal can end the run; it comes once six screens are
        // recorded, at ten frames a second. Job control (bash's), or the background job inherits
        // SIGINT ignored.
        std::ofstream(folder / "run.sh")
            << "set -m\nmkfifo keys\n"
               "(printf 5; exec sleep 20) > keys & keys=$!\n"
               "'" ZORBLANE_BINARY
               "' --display=headless --fps=10 --record=t.gif --record=t.mp4 "
               "--record=frames < keys 2> stderr & pid=$!\n"
               "for i in $(seq 200); do\n"
               "  [ \"$(ls frames 2>/dev/null | wc -l)\" -ge 6 ] && break; sleep 0.05\n"
               "done\n"
               "kill -"
            << signal.name << " $pid; wait $pid; echo $? > status; kill $keys 2>/dev/null; true\n";
        ASSERT_EQ(std::system(("cd '" + folder.string() + "' && bash run.sh").c_str()), 0);
        // The shell reports 128 + n for a child that died of signal n: 130 for INT, 143 for TERM,
        // 129 for HUP.
        EXPECT_EQ(testing::file_contents(folder / "status"),
                  std::to_string(128 + signal.number) + "\n")
            << signal.name << ": the signal's usual status";
        EXPECT_EQ(testing::file_contents(folder / "stderr"), "") << signal.name;
        int pngs = 0;
        for (const auto& entry : fs::directory_iterator(folder / "frames")) {
            if (entry.path().extension() != ".png") continue;
            // Decoding each picture shows that the signal left none half written.
            EXPECT_NO_THROW(read_png(entry.path())) << entry.path();
            ++pngs;
        }
        // The signal is sent once six files exist, and more may follow before it takes effect.
        EXPECT_GE(pngs, 6) << signal.name;
        const auto gif = testing::read_gif(folder / "t.gif");
        // Every distinct screen, 10 cs apart; a busy machine can bring two within the 2 cs a GIF
        // merges.
        EXPECT_LE(static_cast<int>(gif.size()), pngs) << signal.name;
        // Up to two screens may have been merged away; the check above makes sure that none was
        // added.
        EXPECT_GE(static_cast<int>(gif.size()) + 2, pngs) << signal.name;
        const std::string video = probe_video(folder / "t.mp4");
        EXPECT_EQ(video.find("stream|width=1280|height=800|display_aspect_ratio=4:3"), 0u) << video;
        const std::size_t count = video.find("nb_read_frames=");
        ASSERT_NE(count, std::string::npos) << video;
        // Every screen too, but for the same merging: one slot of the video's frame rate keeps
        // the newer of two screens a busy machine brings into it (6 of 7 under the sanitizers).
        EXPECT_GE(std::stoi(video.substr(count + 15)) + 2, pngs) << signal.name;
        for (const char* leftover : {"t.gif.partial", "t.mp4.partial"})
            EXPECT_FALSE(fs::exists(folder / leftover)) << signal.name;
    }
}

TEST(Program, RefusesAVideoBeforeStartingWhenFfmpegIsMissing) {
    const fs::path folder = scratch("no_ffmpeg");
    std::ofstream(folder / "keys") << "5\x1b";
    // The empty search path applies to the program alone, which is started by its path and so
    // needs no lookup; ffmpeg is then not found.
    const std::string command = "cd '" + folder.string() +
                                "' && PATH=/nonexistent '" ZORBLANE_BINARY
                                "' --display=headless --record=run.webm <keys >stdout 2>stderr";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(
        testing::file_contents(folder / "stderr"),
        "zorblane: cannot record run.webm: ffmpeg is not installed (Debian package ffmpeg)\n");
    // An empty output shows that the recorder is checked before the first screen is written.
    EXPECT_EQ(testing::file_contents(folder / "stdout"), "") << "the demo did not start";
}

TEST(Program, EndsCleanlyWhenItsOutputIsAClosedPipe) {
    const fs::path folder = scratch("closed_pipe");
    // The reader leaves after ten bytes; later writes fail with EPIPE, which must end the run as
    // the end of input does, not kill it with SIGPIPE (status 141).
    std::ofstream(folder / "run.sh") << "{ sleep 0.5; printf 5; sleep 2; } | '" ZORBLANE_BINARY
                                        "' --display=terminal | head -c 10 > /dev/null\n"
                                        "status=(\"${PIPESTATUS[@]}\")\n"
                                        "echo \"${status[1]}\" > status\n";
    // Needs bash for PIPESTATUS, which the script copies at once because the next command replaces
    // it. Element 1 is the program, between the key writer and head. The key sent after half a
    // second makes the program write again once head has left.
    ASSERT_EQ(std::system(("cd '" + folder.string() + "' && bash run.sh").c_str()), 0);
    EXPECT_EQ(testing::file_contents(folder / "status"), "0\n");
}

TEST(Program, StopsARecordingThatHitsTheFileSizeLimitSaysSoAndExitsWithOne) {
    const fs::path folder = scratch("file_limit");
    // 64 KiB a file: the GIF outgrows it, the PNG frames do not.
    const std::string command = "cd '" + folder.string() +
                                "' && ulimit -f 128 && printf '5%300s' '' | '" ZORBLANE_BINARY
                                "' --display=headless --record=run.gif --record=frames 2> stderr";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the demo ends as at the end of input, and fails";
    const std::string error = testing::file_contents(folder / "stderr");
    EXPECT_EQ(error.rfind("zorblane: cannot write run.gif: the file size limit (ulimit -f) is "
                          "reached; the file was removed\n",
                          0),
              0u)
        << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_FALSE(fs::exists(folder / "run.gif")) << "no truncated GIF is left";
    EXPECT_FALSE(fs::exists(folder / "run.gif.partial"));
    int frames = 0;
    for (const auto& entry : fs::directory_iterator(folder / "frames")) {
        if (entry.path().extension() != ".png") continue;
        EXPECT_NO_THROW(read_png(entry.path())) << entry.path();
        ++frames;
    }
    EXPECT_GT(frames, 10);
    EXPECT_LT(frames, 300) << "the run stopped when the GIF failed";
}

TEST(Program, AFailedWriteToStandardOutputEndsWithStatusOneAndOneLine) {
    const fs::path folder = scratch("full");
    // Writing to /dev/full fails as on a full disk. $arguments is left unquoted so that the third
    // entry splits into two options. Status and errors are appended, one line a run.
    std::ofstream(folder / "run.sh") << "for arguments in --help --version '--no-graphics "
                                        "--display=headless'; do\n"
                                        "  printf 5 | '" ZORBLANE_BINARY
                                        "' $arguments >/dev/full 2>>stderr; echo $? >> status\n"
                                        "done\n";
    ASSERT_EQ(std::system(("cd '" + folder.string() + "' && bash run.sh").c_str()), 0);
    EXPECT_EQ(testing::file_contents(folder / "status"), "1\n1\n1\n");
    // The same line three times and nothing else: help, version and the demo's own output report
    // the failure alike.
    const std::string line = "zorblane: cannot write to standard output: No space left on device\n";
    EXPECT_EQ(testing::file_contents(folder / "stderr"), line + line + line);
}

// Under a memory limit (ulimit -v) on a large terminal the program runs out of memory: at the
// start, or once the large picture is up. Either way one line says so, the status is 1 and the
// terminal is given back, the alternate screen left. AddressSanitizer cannot start under a limit.
TEST(Program, OutOfMemorySaysSoInOneLineAndGivesTheTerminalBack) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more than the limit";
#endif
    using namespace std::chrono_literals;
    const struct {
        const char* what;
        int mebibytes;
        bool picture;  // whether it gets as far as the picture
    } cases[] = {{"at the start", 10, false}, {"with the picture up", 24, true}};
    for (const auto& test : cases) {
        const fs::path folder = scratch("out_of_memory_" + std::to_string(test.mebibytes));
        testing::PtyProgram program(
            {"/bin/sh", "-c",
             "ulimit -v " + std::to_string(test.mebibytes * 1024) +
                 " && exec '" ZORBLANE_BINARY "' --terminal-graphics=sixel 2>'" +
                 (folder / "stderr").string() + "'"},
            1024, 512, {"xterm-256color", 8192, 8192});
        if (program.wait_for("SPEED", 5s)) {
            program.write("5");
            program.wait_for("never", 1s);
            program.write("\x1b");  // if it still runs, the farewell
        }
        EXPECT_EQ(program.wait_for_exit(20s), 1) << test.what;
        EXPECT_EQ(testing::file_contents(folder / "stderr"), "zorblane: out of memory\n")
            << test.what;
        std::string output = program.output();
        for (std::string more = program.take_output(200); !more.empty();
             more = program.take_output(0))
            output += more;
        const std::size_t entered = output.rfind("\x1b[?1049h");
        EXPECT_EQ(entered != std::string::npos, test.picture) << test.what;
        if (entered != std::string::npos) {
            EXPECT_NE(output.find("\x1b[?1049l", entered), std::string::npos) << test.what;
        }
        EXPECT_TRUE(output.ends_with("\x1b[0m\x1b[?25h")) << test.what;
        EXPECT_EQ(program.local_modes() & (ICANON | ECHO), unsigned{ICANON | ECHO}) << test.what;
    }
}

TEST(Program, AnswersHelpVersionAndBadCommandLines) {
    // Usage errors end with 2, files that cannot be created with 1. "stdout" is the file the shell
    // has already opened for the output, so nothing can be created beneath it. The printf cases
    // pass a real escape and line feed, which must come back escaped.
    const struct {
        const char* arguments;
        int exit_code;
        const char* out_starts;
        const char* err_starts;
    } cases[] = {
        {"--help", 0, "Usage: zorblane", ""},
        {"--version", 0, "zorblane ", ""},
        {"--frobnicate", 2, "", "zorblane: unknown option '--frobnicate'"},
        {"--fps=sixty", 2, "", "zorblane: invalid value 'sixty' for --fps"},
        {"--record=stdout/inside", 1, "", "zorblane: cannot create directory stdout/inside"},
        {"--record=stdout/run.mp4", 1, "", "zorblane: cannot write stdout/run.mp4: Not a direc"},
        {"--record=run.txt", 2, "", "zorblane: cannot record 'run.txt': unknown ending"},
        {"--record=a.gif --record a.gif", 2, "", "zorblane: --record=a.gif names the same path"},
        {"-- --help", 2, "", "zorblane: unexpected argument '--help'"},
        {"\"$(printf -- '--fps=\\033[2J')\"", 2, "", "zorblane: invalid value '\\e[2J' for --fps"},
        {"\"$(printf -- '--record=a\\nb.txt')\"", 2, "",
         "zorblane: cannot record 'a\\nb.txt': unknown ending"},
    };
    for (const auto& test : cases) {
        const Result result = run(scratch("command_line"), test.arguments, "5\x1b");
        EXPECT_EQ(result.exit_code, test.exit_code) << test.arguments;
        // Compares as many characters as the expected start has, so an empty start accepts
        // whatever was printed.
        EXPECT_EQ(result.out.substr(0, std::strlen(test.out_starts)), test.out_starts)
            << test.arguments;
        EXPECT_EQ(result.err.substr(0, std::strlen(test.err_starts)), test.err_starts)
            << test.arguments;
        // Where an error is expected it must be a single line, even when the argument itself held
        // a line feed.
        if (*test.err_starts) {
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        }
    }
}

}  // namespace
}  // namespace zorblane
