// SPDX-License-Identifier: GPL-2.0-or-later
// Starting a video recording where it cannot start: each refusal is one line naming the video, and
// it leaves no descriptor open and no partial file behind. The failures are real ones (an ffmpeg
// that cannot run, a process out of descriptors) rather than stand-ins, so the test sees what the
// program would; the videos themselves are checked through the program with ffprobe.
#include "display/recording/video_recorder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/scratch_files.h"

namespace zorblane {
namespace {

namespace fs = std::filesystem;

fs::path scratch(const std::string& name) {
    return testing::fresh_folder("video_recorder", name);
}

std::set<int> open_descriptors() {
    std::vector<int> listed;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd"))
        listed.push_back(std::stoi(entry.path().filename().string()));
    // The listing's own descriptor is among them, and closed by now.
    std::set<int> open;
    for (int descriptor : listed) {
        if (::fcntl(descriptor, F_GETFD) >= 0) open.insert(descriptor);
    }
    return open;
}

// PATH set to one folder for as long as it lives.
class PathOf {
  public:
    explicit PathOf(const fs::path& folder) : saved_(std::getenv("PATH")) {
        ::setenv("PATH", folder.c_str(), 1);
    }
    ~PathOf() { ::setenv("PATH", saved_.c_str(), 1); }

  private:
    std::string saved_;
};

// The descriptor limit lowered so that exactly one more descriptor can be opened.
class OneDescriptorLeft {
  public:
    OneDescriptorLeft() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        const std::set<int> open = open_descriptors();
        const int highest = open.empty() ? -1 : *open.rbegin();
        // The gaps below the highest are filled, so the one left is the one above it.
        for (;;) {
            const int descriptor = ::dup(2);
            if (descriptor < 0) break;
            if (descriptor > highest) {
                ::close(descriptor);
                break;
            }
            fillers_.push_back(descriptor);
        }
        rlimit limited = saved_;
        limited.rlim_cur = static_cast<rlim_t>(highest + 2);
        ::setrlimit(RLIMIT_NOFILE, &limited);
    }
    ~OneDescriptorLeft() {
        ::setrlimit(RLIMIT_NOFILE, &saved_);
        for (int descriptor : fillers_) ::close(descriptor);
    }

  private:
    rlimit saved_{};
    std::vector<int> fillers_;
};

enum class Shortage { none, descriptors };

TEST(VideoRecorder, ThatCannotStartGivesBackWhatItHeldAndNamesTheVideo) {
    const struct {
        const char* name;
        Shortage shortage;
        const char* reason;
    } cases[] = {
        {"an ffmpeg that cannot run", Shortage::none, ": cannot start ffmpeg: "},
        {"no descriptors left for the pipe", Shortage::descriptors, ": Too many open files"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const fs::path folder = scratch("cannot_start");
        fs::create_directories(folder / "bin");
        // Executable but no program: posix_spawn's exec fails.
        std::ofstream(folder / "bin/ffmpeg", std::ios::binary) << std::string("\0\1\2\3", 4);
        fs::permissions(folder / "bin/ffmpeg", fs::perms::owner_all);
        const PathOf path(folder / "bin");
        const fs::path video = folder / "run.mp4";

        const std::set<int> before = open_descriptors();
        std::string message;
        {
            std::optional<OneDescriptorLeft> limit;
            if (test.shortage == Shortage::descriptors) limit.emplace();
            try {
                VideoRecorder recorder(video, video_container_of(video.string()), 70);
                ADD_FAILURE() << "the recording started";
            } catch (const RecordingError& error) {
                message = error.what();
            }
        }
        EXPECT_EQ(message.rfind("cannot record " + video.string() + test.reason, 0), 0u) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        EXPECT_EQ(open_descriptors(), before) << "a descriptor was left open";
        EXPECT_FALSE(fs::exists(video));
        EXPECT_FALSE(fs::exists(video.string() + ".partial"));
    }
}

}  // namespace
}  // namespace zorblane
