// SPDX-License-Identifier: GPL-2.0-or-later
// Recordings as scripts make them: ended by timeout(1) and doubled signals in loops, signals
// during the terminal's start-up questions, SIGQUIT and a stalled encoder; folders and files of
// earlier runs or other tools, planted links and closed standard descriptors; and timing that
// follows the wall clock at a prompt that waits; videos decoded by ffmpeg and compared pixel by
// pixel with the PNG frames of the same run. Each runs the built program through bash.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>

#include "display/common/png_file.h"
#include "display/recording/video_recorder.h"
#include "support/gif_reader.h"
#include "support/other_user.h"
#include "support/pty_program.h"
#include "support/scratch_files.h"
#include "support/video_probe.h"

namespace zorblane {
namespace {

namespace fs = std::filesystem;

fs::path scratch(const std::string& name) {
    return testing::fresh_folder("recording_program", name);
}

// Runs a bash script in folder; ZORBLANE names the program.
void run_script(const fs::path& folder, const std::string& script) {
    std::ofstream(folder / "run.sh") << "ZORBLANE='" ZORBLANE_BINARY "'\n" << script;
    ASSERT_EQ(std::system(("cd '" + folder.string() + "' && bash run.sh").c_str()), 0);
}

std::vector<std::string> listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

int total_centiseconds(const fs::path& gif) {
    const auto frames = testing::read_gif(gif);
    return std::accumulate(frames.begin(), frames.end(), 0, [](int sum, const auto& frame) {
        return sum + frame.delay_centiseconds;
    });
}

// How long a video lasts, as ffprobe reads it, or -1.
double video_seconds(const fs::path& video) {
    const fs::path probe = video.string() + ".duration";
    const std::string command = "ffprobe -v error -show_entries format=duration -of csv=p=0 '" +
                                video.string() + "' > '" + probe.string() + "' 2>&1";
    if (std::system(command.c_str()) != 0) return -1;
    try {
        return std::stod(testing::file_contents(probe));
    } catch (const std::exception&) {
        return -1;
    }
}

using testing::decoded_frames;
using testing::folder_timing;
using testing::probed;

TEST(RecordingProgram, TimeoutAndDoubledSignalsFinishEveryRecordingEveryTime) {
    const fs::path folder = scratch("timeout");
    // Keys that never end, so only the signal ends each run. timeout(1) sends SIGTERM to the
    // program and then to its process group; the kills send two within a millisecond.
    // The keys come through a FIFO this script holds open for writing, a 5 for each run.
    run_script(folder, R"(set -m
mkfifo keys
exec 3<>keys
for i in 1 2 3 4 5 6; do
    printf 5 >&3
    timeout 0.4 "$ZORBLANE" --display=headless --fps=50 --record=timeout$i.gif \
        --record=timeout$i.mp4 <&3 2>>stderr
    echo "timeout $?" >> status
    printf 5 >&3
    "$ZORBLANE" --display=headless --fps=50 --record=twice$i.gif --record=twice$i.mp4 \
        <&3 2>>stderr & pid=$!
    sleep 0.3; kill -TERM $pid; kill -TERM $pid
    wait $pid; echo "twice $?" >> status
done
)");
    std::string expected;
    for (int i = 1; i <= 6; ++i) expected += "timeout 124\ntwice 143\n";
    EXPECT_EQ(testing::file_contents(folder / "status"), expected);
    EXPECT_EQ(testing::file_contents(folder / "stderr"), "");
    int recordings = 0;
    for (const std::string& name : listing(folder)) {
        EXPECT_FALSE(name.ends_with(".partial")) << name;
        if (name.ends_with(".gif")) {
            EXPECT_GE(testing::read_gif(folder / name).size(), 3u) << name << ": intro, frames";
            ++recordings;
        }
        if (name.ends_with(".mp4")) {
            EXPECT_GE(decoded_frames(folder / name), 3) << name;
            ++recordings;
        }
    }
    EXPECT_EQ(recordings, 6 * 4);
}

TEST(RecordingProgram, ALaterSignalOrSigquitAbandonsTheRecordingsAndSaysSoWithStatusOne) {
    const fs::path folder = scratch("abandoned");
    // A stand-in ffmpeg that never finishes keeps the first signal's finishing going; the later
    // SIGINT then abandons it.
    fs::create_directories(folder / "bin");
    std::ofstream(folder / "bin/ffmpeg") << "#!/bin/sh\ncat > /dev/null; exec sleep 600\n";
    fs::permissions(folder / "bin/ffmpeg", fs::perms::owner_all);
    run_script(folder, R"(set -m
mkfifo keys
(printf 5; exec sleep 60) > keys & keys=$!
exec 3<keys
"$ZORBLANE" --display=headless --fps=50 --record=quit.gif --record=frames <&3 2>quit.err &
pid=$!; sleep 0.3; kill -QUIT $pid; wait $pid; echo "quit $?" >> status
PATH="$PWD/bin:$PATH" "$ZORBLANE" --display=headless --fps=50 --record=later.mp4 <&3 \
    2>later.err & pid=$!
sleep 0.3; kill -TERM $pid; sleep 0.3; kill -INT $pid; wait $pid; echo "later $?" >> status
kill $keys
)");
    EXPECT_EQ(testing::file_contents(folder / "status"), "quit 1\nlater 1\n");
    EXPECT_EQ(testing::file_contents(folder / "quit.err"),
              "zorblane: SIGQUIT ended the recordings before they were complete; their files "
              "were removed\n");
    EXPECT_EQ(testing::file_contents(folder / "later.err"),
              "zorblane: SIGINT ended the recordings before they were complete; their files "
              "were removed\n");
    for (const std::string& name : listing(folder)) {
        EXPECT_FALSE(name.ends_with(".partial")) << name;
        EXPECT_FALSE(name.ends_with(".gif") || name.ends_with(".mp4")) << name;
    }
}

TEST(RecordingProgram, GivesUpAStalledEncoderRemovesItsVideoAndSaysWhyInOneLine) {
    const fs::path folder = scratch("stalled");
    // Takes no frame and uses no processor time: the pipe fills and stays full.
    fs::create_directories(folder / "bin");
    std::ofstream(folder / "bin/ffmpeg") << "#!/bin/sh\nexec sleep 600\n";
    fs::permissions(folder / "bin/ffmpeg", fs::perms::owner_all);
    run_script(folder, R"(
printf '5%300s' '' > keys
PATH="$PWD/bin:$PATH" "$ZORBLANE" --display=headless --record=stalled.mp4 --record=ok.gif \
    <keys 2>stderr
echo $? > status
)");
    EXPECT_EQ(testing::file_contents(folder / "status"), "1\n");
    const std::string error = testing::file_contents(folder / "stderr");
    EXPECT_EQ(error.rfind("zorblane: cannot write stalled.mp4: ffmpeg took no frame and did "
                          "nothing for 10 s",
                          0),
              0u)
        << error;
    EXPECT_NE(error.find("; the file was removed"), std::string::npos) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_FALSE(fs::exists(folder / "stalled.mp4"));
    EXPECT_FALSE(fs::exists(folder / "stalled.mp4.partial"));
    EXPECT_GE(testing::read_gif(folder / "ok.gif").size(), 2u) << "the other recording completes";
}

TEST(RecordingProgram, ASignalDuringTheTerminalsQuestionsFinishesTheRecording) {
    const fs::path folder = scratch("probe");
    const fs::path gif = folder / "probe.gif";
    // A terminal that never answers: the program waits a second for its answers, and SIGTERM
    // comes within it.
    testing::PtyProgram program({ZORBLANE_BINARY, "--display=terminal", "--record=" + gif.string()},
                                80, 25);
    ASSERT_TRUE(program.wait_for("\x1b[c", std::chrono::seconds(10))) << "the first question";
    kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.wait_for_exit(), 128 + SIGTERM);
    EXPECT_FALSE(fs::exists(gif.string() + ".partial"));
    EXPECT_GE(testing::read_gif(gif).size(), 1u);
}

TEST(RecordingProgram, RefusesToReplaceAnyonesFilesUnlessToldTo) {
    const fs::path folder = scratch("files");
    fs::create_directories(folder / "others");
    fs::create_directories(folder / "mine");
    for (const char* name :
         {"others/000001.png", "others/1234567.png", "mine/notes.txt", "old.gif", "old.mp4"})
        std::ofstream(folder / name) << "someone's";
    run_script(folder, R"(
for destination in others old.gif old.mp4 mine; do
    printf '5\033' | "$ZORBLANE" --display=headless --record=$destination 2>>stderr
    echo "$destination $?" >> status
done
printf '5\033' | "$ZORBLANE" --display=headless --overwrite --record=others --record=old.gif
echo "overwrite $?" >> status
)");
    EXPECT_EQ(testing::file_contents(folder / "status"),
              "others 2\nold.gif 2\nold.mp4 2\nmine 0\noverwrite 0\n");
    EXPECT_EQ(testing::file_contents(folder / "stderr"),
              "zorblane: others/000001.png exists; --overwrite lets --record=others replace it "
              "(try 'zorblane --help')\n"
              "zorblane: old.gif exists; --overwrite lets --record=old.gif replace it (try "
              "'zorblane --help')\n"
              "zorblane: old.mp4 exists; --overwrite lets --record=old.mp4 replace it (try "
              "'zorblane --help')\n");
    EXPECT_EQ(testing::file_contents(folder / "old.mp4"), "someone's");
    EXPECT_EQ(listing(folder / "mine"),
              (std::vector<std::string>{"0000001.png", "0000002.png", "0000003.png",
                                        "frames.ffconcat", "notes.txt"}));
    EXPECT_EQ(
        listing(folder / "others"),
        (std::vector<std::string>{"0000001.png", "0000002.png", "0000003.png", "frames.ffconcat"}))
        << "told to, the folder holds only the new run's frames";
    EXPECT_GE(testing::read_gif(folder / "old.gif").size(), 3u);
}

// As root in /tmp, where nobody has put a link to root's own folder at the name asked for.
TEST(RecordingProgram, NeverRecordsThroughAnotherUsersLinkWithOrWithoutOverwrite) {
    if (!testing::can_act_as_nobody()) GTEST_SKIP() << "needs a second user: run as root";
    const testing::SharedFolder shared("planted_link");
    const fs::path folder = shared.path();
    fs::create_directories(folder / "x");
    fs::create_directories(folder / "victim");
    ASSERT_EQ(::chmod((folder / "x").c_str(), 01777), 0);
    ASSERT_EQ(::chmod((folder / "victim").c_str(), 0700), 0);
    std::ofstream(folder / "victim/0000001.png") << "root's";
    std::ofstream(folder / "victim/42.png") << "root's";
    ASSERT_TRUE(testing::as_nobody([&] { fs::create_symlink("../victim", folder / "x/out"); }));
    run_script(folder, R"(
for overwrite in --overwrite ""; do
    printf '5%20s\033' '' | "$ZORBLANE" --display=headless --record=x/out $overwrite 2>>stderr
    echo "$? ${overwrite:-plain}" >> status
done
)");
    EXPECT_EQ(testing::file_contents(folder / "status"), "1 --overwrite\n1 plain\n");
    const std::string line =
        "zorblane: cannot record into x/out: another user's symbolic link, which is not "
        "followed\n";
    EXPECT_EQ(testing::file_contents(folder / "stderr"), line + line);
    EXPECT_EQ(listing(folder / "victim"), (std::vector<std::string>{"0000001.png", "42.png"}));
    EXPECT_EQ(testing::file_contents(folder / "victim/0000001.png"), "root's");
}

TEST(RecordingProgram, ClosedStandardDescriptorsNeverBecomeARecording) {
    const fs::path folder = scratch("closed");
    run_script(folder, R"(
printf '5%9s\033' '' > keys
"$ZORBLANE" --display=headless --record=out.gif --record=out.mp4 <keys >&- ; echo "out $?" >> status
"$ZORBLANE" --display=headless --record=err.gif --record=err.webm <keys 2>&- ; echo "err $?" >> status
"$ZORBLANE" --display=headless --record=in.gif --record=frames <&- ; echo "in $?" >> status
"$ZORBLANE" --display=headless --no-graphics --record=report.gif <keys >&- ; echo "report $?" >> status
)");
    EXPECT_EQ(testing::file_contents(folder / "status"), "out 0\nerr 0\nin 0\nreport 0\n");
    for (const char* gif : {"out.gif", "err.gif"})
        EXPECT_GE(testing::read_gif(folder / gif).size(), 3u) << gif;
    EXPECT_EQ(testing::read_gif(folder / "report.gif").size(), 1u) << "the intro, and the report";
    // The intro, 10 frames and the farewell, which stays one frame more.
    EXPECT_EQ(decoded_frames(folder / "out.mp4"), 1 + 10 + 1);
    EXPECT_GT(decoded_frames(folder / "err.webm"), 10);
    EXPECT_GE(testing::read_gif(folder / "in.gif").size(), 1u) << "no keys: the intro only";
}

TEST(RecordingProgram, ASecondAtTheUnpacedPromptIsASecondInEveryRecording) {
    const fs::path folder = scratch("prompt");
    run_script(folder, R"(
{ sleep 1; printf 5; sleep 0.2; printf '\033'; } |
    "$ZORBLANE" --display=headless --gif-loop=1 --record=run.gif --record=run.mp4 --record=frames
echo $? > status
)");
    ASSERT_EQ(testing::file_contents(folder / "status"), "0\n");
    const auto gif = testing::read_gif(folder / "run.gif");
    ASSERT_GE(gif.size(), 3u);
    // About the second the key took: less when a busy machine starts the program late.
    EXPECT_GE(gif[0].delay_centiseconds, 50) << "the intro, as long as it waited";
    EXPECT_LT(gif[0].delay_centiseconds, 400);
    std::istringstream timing(testing::file_contents(folder / "frames/frames.ffconcat"));
    std::string word, duration_word;
    double first = 0;
    timing >> word >> word >> word >> word >> word >> duration_word >> first;
    EXPECT_EQ(duration_word, "duration");
    EXPECT_NEAR(first, gif[0].delay_centiseconds / 100.0, 0.011) << "one clock for both";
    // The video covers the same time, to a frame, though the still intro is one frame in it.
    const double gif_seconds = total_centiseconds(folder / "run.gif") / 100.0;
    EXPECT_NEAR(video_seconds(folder / "run.mp4"), gif_seconds, 2.0 / 70 + 0.011);
    const long screens = static_cast<long>(listing(folder / "frames").size()) - 1;  // the timing
    EXPECT_EQ(decoded_frames(folder / "run.mp4"), screens + first_screen_frames - 1)
        << "every screen once, the still intro for as many frames as show the rate";
}

TEST(RecordingProgram, EndsByItselfAfterSecondsOrFramesAsEscapeWould) {
    const fs::path folder = scratch("limits");
    // The keys never end: only the limits end these runs.
    run_script(folder, R"(set -m
mkfifo keys
exec 3<>keys
printf 5 >&3
"$ZORBLANE" --display=headless --frames=10 --record=frames <&3; echo "frames $?" >> status
printf 5 >&3
"$ZORBLANE" --display=headless --fps=20 --seconds=1.5 --gif-loop=1 --record=timed.gif <&3
echo "seconds $?" >> status
"$ZORBLANE" --display=headless --fps=20 --seconds=0.5 --record=prompt <&3
echo "prompt $?" >> status
printf 5 | "$ZORBLANE" --display=headless --fps=20 --seconds=1 --gif-loop=1 --record=piped.gif
echo "piped $?" >> status
)");
    EXPECT_EQ(testing::file_contents(folder / "status"),
              "frames 0\nseconds 0\nprompt 0\npiped 0\n");
    EXPECT_GE(total_centiseconds(folder / "piped.gif"), 100) << "keys that ran out wait for it";
    const auto frames = listing(folder / "frames");
    ASSERT_EQ(frames.size(), 1 + 10 + 1 + 1u) << "intro, 10 frames, farewell, timing";
    EXPECT_EQ(read_png(folder / "frames" / frames[11]).width, 720) << "the farewell";
    const auto gif = testing::read_gif(folder / "timed.gif");
    ASSERT_GE(gif.size(), 3u);
    EXPECT_EQ(gif.back().image.palette.size(), 16u) << "the farewell, as after Escape";
    // 1.5 s by the run's clock, then the farewell's frame; a busy machine only adds a little.
    EXPECT_GE(total_centiseconds(folder / "timed.gif"), 150);
    EXPECT_LT(total_centiseconds(folder / "timed.gif"), 150 + 60);
    EXPECT_EQ(listing(folder / "prompt"),
              (std::vector<std::string>{"0000001.png", "frames.ffconcat"}))
        << "at the prompt the run ends as at the end of input";
}

TEST(RecordingProgram, WritesAGifOrAVideoToStandardOutputForAPipe) {
    const fs::path folder = scratch("stdout");
    run_script(folder, R"(
printf '5%9s\033' '' > keys
"$ZORBLANE" --fps=20 --record=- <keys | cat > piped.gif; echo "gif ${PIPESTATUS[0]}" >> status
for format in mp4 webm mkv; do
    "$ZORBLANE" --record=- --record-format=$format <keys | cat > piped.$format
    echo "$format ${PIPESTATUS[0]}" >> status
done
"$ZORBLANE" --no-graphics --record=- <keys > report.gif 2> report.err; echo "report $?" >> status
"$ZORBLANE" --display=terminal --record=- <keys > refused.gif 2> refused.err
echo "refused $?" >> status
)");
    EXPECT_EQ(testing::file_contents(folder / "status"),
              "gif 0\nmp4 0\nwebm 0\nmkv 0\nreport 0\nrefused 2\n");
    EXPECT_GE(testing::read_gif(folder / "piped.gif").size(), 12u) << "intro, frames, farewell";
    // Paced by the clock: on a busy machine several screens can share a frame's time, the newer
    // kept (9 of the 12 under the sanitizers on a loaded machine); more than the intro and the
    // farewell all the same.
    for (const char* video : {"piped.mp4", "piped.webm", "piped.mkv"})
        EXPECT_GE(decoded_frames(folder / video), 6) << video;
    EXPECT_EQ(testing::read_gif(folder / "report.gif").size(), 1u);
    EXPECT_EQ(testing::file_contents(folder / "report.err").find("\nIllegal function call"), 0u)
        << "the report goes to standard error, out of the GIF's way";
    EXPECT_EQ(testing::file_contents(folder / "refused.err"),
              "zorblane: cannot record to standard output: the terminal display writes there "
              "too (try 'zorblane --help')\n");
    EXPECT_EQ(testing::file_contents(folder / "refused.gif"), "");
}

// A reader of standard output that stops reading (the shell holds the pipe's other end and never
// reads it): the first SIGTERM still ends the run within about a second, the recording given up
// in one line, status 1. The bound is generous; before, a GIF waited for a second signal and a
// video for the encoder's 10 s.
TEST(RecordingProgram, AStalledReaderOfStandardOutputLetsTheFirstSignalEndTheRun) {
    const fs::path folder = scratch("stalled_reader");
    run_script(folder, R"script(set -m
mkfifo keys out
(printf 5; exec sleep 60) > keys & keys=$!
exec 3<keys 4<>out
for format in gif webm; do
    "$ZORBLANE" --display=headless --fps=50 --record=- --record-format=$format <&3 >out \
        2>$format.err & pid=$!
    sleep 2  # the pipe is full by now
    start=$(date +%s%N); kill -TERM $pid; wait $pid; status=$?
    echo "$format $status $(( ($(date +%s%N) - start) / 1000000 ))" >> status
done
kill $keys
)script");
    std::istringstream status(testing::file_contents(folder / "status"));
    for (const std::string expected : {"gif", "webm"}) {
        std::string format;
        int exit_code = 0;
        long milliseconds = 0;
        ASSERT_TRUE(status >> format >> exit_code >> milliseconds);
        EXPECT_EQ(format, expected);
        EXPECT_EQ(exit_code, 1) << format;
        EXPECT_LT(milliseconds, 3000) << format;
        const std::string error = testing::file_contents(folder / (format + ".err"));
        const std::string name = format == "gif" ? "the GIF" : "the video";
        EXPECT_EQ(error.rfind("zorblane: cannot write " + name + " on standard output: ", 0), 0u)
            << error;
        EXPECT_NE(error.find("after SIGTERM"), std::string::npos) << error;
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    }
}

// Short paced runs, which leave ffmpeg few frames to guess a rate from: a still intro, then a
// fraction of a second of the animation (before videos counted time in frames, ffprobe guessed
// 14/3, 9/2 or 1/1 a second, and a re-encode kept 8 of 12 frames), or the still intro alone, to
// the end. Each records a folder and an MP4 of the same run, then runs more commands there.
struct ShortRun {
    const char* name;
    const char* keys;
    const char* limit;
};
constexpr ShortRun short_runs[] = {
    {"after_a_still_screen", "sleep .4; printf 5; sleep 2", "--seconds=0.46"},
    {"still_to_the_end", "sleep 2", "--seconds=0.3"},
};

void record_short_runs(const fs::path& folder, const std::string& then) {
    std::string script;
    for (const ShortRun& run : short_runs) {
        script += std::string("mkdir ") + run.name + " && cd " + run.name + "\n{ " + run.keys +
                  "; } | \"$ZORBLANE\" --display=headless --fps=70 " + run.limit +
                  " --record=out --record=run.mp4\necho $? > status\n" + then +
                  "\necho $? >> status\ncd ..\n";
    }
    run_script(folder, script);
}

constexpr const char* first_stream = "-select_streams v:0 -of csv=p=0 -show_entries stream=";

TEST(RecordingProgram, ShortVideosAfterAStillScreenSayTheirRateAndKeepEveryFrame) {
    const fs::path folder = scratch("short_rates");
    record_short_runs(folder,
                      "ffmpeg -v error -i run.mp4 -f null - 2> decoding && "
                      "ffmpeg -v error -i run.mp4 again.mp4");
    for (const ShortRun& run : short_runs) {
        SCOPED_TRACE(run.name);
        const fs::path in = folder / run.name;
        ASSERT_EQ(testing::file_contents(in / "status"), "0\n0\n");
        EXPECT_EQ(testing::file_contents(in / "decoding"), "") << "no timing errors";
        EXPECT_EQ(probed(in / "run.mp4", std::string(first_stream) + "r_frame_rate"), "70/1\n");
        // Each of the folder's screens at its frame (a still one at the end again for its last
        // frame, as there), and the first screen again while it stands, up to 20 frames, so that
        // the rate shows; over as many frames of 1/70 s as the folder's timing says.
        const testing::FolderTiming timing = folder_timing(in / "out");
        std::vector<long> expected;
        for (long frame = 0; frame < std::min<long>(first_screen_frames, timing.starts.at(1));
             ++frame)
            expected.push_back(frame);
        expected.insert(expected.end(), timing.starts.begin() + 1, timing.starts.end());
        EXPECT_EQ(testing::frame_starts(in / "run.mp4"), expected);
        EXPECT_EQ(std::lround(video_seconds(in / "run.mp4") * 70), timing.frames);
        // Re-encoded at the rate it reads, each frame of 1/70 s is one of the new video's.
        EXPECT_EQ(probed(in / "again.mp4", std::string(first_stream) + "r_frame_rate"), "70/1\n");
        EXPECT_EQ(decoded_frames(in / "again.mp4"), timing.frames);
    }
}

// The README's command to make a video of a frame folder, taken from the README as it stands.
std::string readme_concat_command() {
    const std::string readme = testing::file_contents(fs::path(ZORBLANE_SOURCE_DIR) / "README.md");
    const std::size_t start = readme.find("`ffmpeg -f concat");
    if (start == readme.npos) return "";
    const std::size_t end = readme.find('`', start + 1);
    std::string command;
    for (const char c : readme.substr(start + 1, end - start - 1)) {
        const bool space = c == ' ' || c == '\n';
        if (!space || (!command.empty() && command.back() != ' ')) command += space ? ' ' : c;
    }
    return command;
}

TEST(RecordingProgram, TheReadmesCommandMakesAFolderBackAtItsRateWithEveryScreenAt4By3) {
    const std::string command = readme_concat_command();
    ASSERT_NE(command.find("out/frames.ffconcat"), command.npos) << command;
    ASSERT_TRUE(command.ends_with(" out.mp4")) << command;
    const fs::path folder = scratch("readme_concat");
    record_short_runs(folder, command + " 2> remaking");
    for (const ShortRun& run : short_runs) {
        SCOPED_TRACE(run.name);
        const fs::path in = folder / run.name;
        ASSERT_EQ(testing::file_contents(in / "status"), "0\n0\n")
            << testing::file_contents(in / "remaking");
        // ffmpeg reads each picture at a frame of its own: at its default 25 a second, several
        // of them rounded to one time, and all but one were lost.
        const testing::FolderTiming timing = folder_timing(in / "out");
        const std::string times =
            probed(in / "out/frames.ffconcat",
                   "-f concat -safe 0 -of csv=p=0 -show_entries stream=time_base:packet=pts");
        std::istringstream read(times);  // the packets' times, then the stream's time base
        std::vector<std::string> lines;
        for (std::string line; std::getline(read, line);) lines.push_back(line);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "1/70") << times;
        lines.pop_back();
        std::vector<long> frames;
        for (const std::string& line : lines) frames.push_back(std::stol(line));
        EXPECT_EQ(frames, timing.starts) << times;
        // At 70 a second throughout, each screen as long as it was shown, at 4:3.
        EXPECT_EQ(probed(in / "out.mp4", std::string(first_stream) +
                                             "r_frame_rate,avg_frame_rate,display_aspect_ratio"),
                  "4:3,70/1,70/1\n");
        ASSERT_GT(timing.frames, 0);
        EXPECT_EQ(decoded_frames(in / "out.mp4"), timing.frames);
        EXPECT_EQ(std::lround(video_seconds(in / "out.mp4") * 70),
                  std::lround(video_seconds(in / "run.mp4") * 70))
            << "as long as the video recorded beside it";
    }
}

// A video decoded by ffmpeg into RGB frames of its own size.
struct DecodedVideo {
    int width = 0, height = 0;
    std::vector<std::vector<std::uint8_t>> frames;
};

DecodedVideo decode(const fs::path& video, int width, int height) {
    DecodedVideo decoded{width, height, {}};
    // Converted back as the video is tagged: BT.709, limited range.
    const std::string command = "ffmpeg -v error -i '" + video.string() +
                                "' -vf scale=in_color_matrix=bt709:in_range=tv,format=rgb24 "
                                "-f rawvideo -";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return decoded;
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height * 3);
    while (std::fread(frame.data(), 1, frame.size(), pipe) == frame.size())
        decoded.frames.push_back(frame);
    ::pclose(pipe);
    return decoded;
}

// The PNG's colour at a pixel of the 640 x 400 picture that videos are made from: the graphics
// screen doubled, text in 8-dot cells (the PNG's 9-dot cells without their ninth column).
Rgb8 canvas_colour(const IndexedImage& png, int x, int y) {
    const bool text = png.width == 720;
    const int png_x = text ? x / 8 * 9 + x % 8 : x / 2;
    const int png_y = text ? y : y / 2;
    return png.palette[png.pixels[static_cast<std::size_t>(png_y * png.width + png_x)]];
}

void write_ppm(const fs::path& path, int width, int height, const std::vector<std::uint8_t>& rgb) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
}

TEST(RecordingProgram, VideosKeepTheColourOfEveryLitPixelAsThePngsHaveIt) {
    const fs::path folder = scratch("colour");
    // Unpaced: every present is one frame of the video and one PNG, in the same order.
    run_script(folder, R"(
printf '5%19s\033' '' > keys
"$ZORBLANE" --display=headless --record=run.mp4 --record=run.webm --record=frames <keys
echo $? > status
)");
    ASSERT_EQ(testing::file_contents(folder / "status"), "0\n");
    std::vector<IndexedImage> pngs;
    for (const std::string& name : listing(folder / "frames"))
        if (name.ends_with(".png")) pngs.push_back(read_png(folder / "frames" / name));
    ASSERT_EQ(pngs.size(), 22u) << "intro, 20 frames, farewell";
    const struct {
        const char* name;
        int width, height;
    } videos[] = {{"run.mp4", 1280, 800}, {"run.webm", 960, 600}};
    for (const auto& video : videos) {
        const DecodedVideo decoded = decode(folder / video.name, video.width, video.height);
        ASSERT_EQ(decoded.frames.size(), pngs.size()) << video.name;
        long lit = 0, off = 0;
        std::string first_off;
        std::size_t first_off_frame = 0;
        for (std::size_t i = 0; i < pngs.size(); ++i) {
            for (int y = 0; y < 400; ++y) {
                for (int x = 0; x < 640; ++x) {
                    const Rgb8 expected = canvas_colour(pngs[i], x, y);
                    if (expected == Rgb8{0, 0, 0}) continue;
                    ++lit;
                    // The middle of the pixel's enlarged block.
                    const int video_x = (2 * x + 1) * video.width / 1280;
                    const int video_y = (2 * y + 1) * video.height / 800;
                    const std::uint8_t* got =
                        &decoded
                             .frames[i]
                                    [static_cast<std::size_t>(video_y * video.width + video_x) * 3];
                    const int channels[3][2] = {
                        {expected.red, got[0]}, {expected.green, got[1]}, {expected.blue, got[2]}};
                    bool differs = false;
                    for (const auto& channel : channels)
                        differs = differs || std::abs(channel[0] - channel[1]) > 32;
                    if (differs && first_off.empty()) {
                        first_off_frame = i;
                        first_off = "frame " + std::to_string(i + 1) + " pixel (" +
                                    std::to_string(x) + ", " + std::to_string(y) + ")";
                    }
                    off += differs;
                }
            }
        }
        ASSERT_GT(lit, 0);
        EXPECT_LE(off * 100, lit) << video.name << ": " << off << " of " << lit
                                  << " lit pixels off by more than 32, the first at " << first_off
                                  << "; both pictures are in " << folder;
        if (off * 100 > lit) {
            write_ppm(folder / (std::string(video.name) + ".decoded.ppm"), video.width,
                      video.height, decoded.frames[first_off_frame]);
            std::vector<std::uint8_t> expected;
            for (int y = 0; y < 400; ++y) {
                for (int x = 0; x < 640; ++x) {
                    const Rgb8 colour = canvas_colour(pngs[first_off_frame], x, y);
                    expected.insert(expected.end(), {colour.red, colour.green, colour.blue});
                }
            }
            write_ppm(folder / (std::string(video.name) + ".expected.ppm"), 640, 400, expected);
        }
    }
}

}  // namespace
}  // namespace zorblane
