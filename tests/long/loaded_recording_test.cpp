// SPDX-License-Identifier: GPL-2.0-or-later
// Recording on a machine with every core busy: one spinning process a core, each bounded by an
// alarm and killed by its id once the run is over, while a paced 10 s run records a PNG folder, a
// GIF, an MP4 and a WebM at once. Each recording must keep at least 99 % of the screens, counted
// against the folder's own timing (the GIF by its rule of merging frames under 2 centiseconds),
// and a recording that leaves any out must say how many. Some 20 s, hence long.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "display/recording/video_recorder.h"
#include "support/gif_reader.h"
#include "support/scratch_files.h"
#include "support/video_probe.h"

namespace zorblane {
namespace {

namespace fs = std::filesystem;

// One spinning child a core for as long as it lives, and no longer than a minute in any case.
class BusyCores {
  public:
    BusyCores() {
        const long cores = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
        for (long core = 0; core < cores; ++core) {
            const pid_t child = fork();
            if (child == 0) {
                alarm(60);
                volatile unsigned long spin = 0;
                for (;;) spin = spin + 1;
            }
            if (child > 0) children_.push_back(child);
        }
    }
    ~BusyCores() {
        for (const pid_t child : children_) kill(child, SIGKILL);
        for (const pid_t child : children_) waitpid(child, nullptr, 0);
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;
    std::size_t count() const { return children_.size(); }

  private:
    std::vector<pid_t> children_;
};

// How many frames a GIF of screens starting at these frames of 1/70 s keeps: a screen starts a
// frame of its own 2 centiseconds or more after the frame before it started, else replaces it.
long gif_frames_of(const std::vector<long>& starts) {
    long frames = 0, frame_start = 0;
    for (const long start : starts) {
        const long now = std::lround(start * 100.0 / 70);
        if (frames == 0 || now - frame_start >= 2) {
            ++frames;
            frame_start = now;
        }
    }
    return frames;
}

TEST(LoadedRecording, EveryCoreBusyLeavesEachRecordingAtLeast99PercentOfItsScreens) {
    const fs::path folder = testing::fresh_folder("loaded_recording", "busy");
    std::ofstream(folder / "run.sh")
        << "cd '" << folder.string() << "'\nprintf 5 | '" << ZORBLANE_BINARY
        << "' --display=headless --fps=70 --seconds=10 "
           "--record=frames --record=run.gif --record=run.mp4 "
           "--record=run.webm 2> notes\necho $? > status\n";
    {
        const BusyCores busy;
        ASSERT_GT(busy.count(), 0u);
        ASSERT_EQ(std::system(("bash '" + (folder / "run.sh").string() + "'").c_str()), 0);
    }
    ASSERT_EQ(testing::file_contents(folder / "status"), "0\n");

    // What the run says it left out, by recording.
    const std::string notes = testing::file_contents(folder / "notes");
    const std::regex lacks("(\\S+) lacks (\\d+) of (\\d+) screens");
    for (auto match = std::sregex_iterator(notes.begin(), notes.end(), lacks);
         match != std::sregex_iterator(); ++match) {
        EXPECT_LE(std::stol((*match)[2]) * 100, std::stol((*match)[3])) << (*match)[0];
    }

    const std::vector<long> starts = testing::folder_timing(folder / "frames").starts;
    long pngs = 0;
    for (const auto& entry : fs::directory_iterator(folder / "frames"))
        pngs += entry.path().extension() == ".png";
    // A paced 10 s run at 70 a second shows some 700 screens; the folder is measured by the run's
    // own count when it left any out.
    ASSERT_GE(starts.size(), 650u) << notes;
    ASSERT_GE(pngs, 650) << notes;

    // The videos: each screen of the folder a frame (the MP4's first one for its first 20
    // frames while it stands), give or take the 1 % either may have left out.
    const long still_intro = std::min<long>(first_screen_frames, starts.at(1)) - 1;
    const long folder_frames = static_cast<long>(starts.size());
    const struct {
        const char* name;
        long expected;
    } videos[] = {{"run.mp4", folder_frames + still_intro}, {"run.webm", folder_frames}};
    for (const auto& video : videos) {
        const long frames = testing::decoded_frames(folder / video.name);
        EXPECT_GE(frames * 100, video.expected * 99) << video.name << "; " << notes;
        EXPECT_LE(frames, video.expected + video.expected / 100) << video.name;
    }
    const long gif_frames = static_cast<long>(testing::read_gif(folder / "run.gif").size());
    EXPECT_GE(gif_frames * 100, gif_frames_of(starts) * 99) << notes;
}

}  // namespace
}  // namespace zorblane
