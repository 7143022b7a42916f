// SPDX-License-Identifier: GPL-2.0-or-later
// Starting a video recording where it cannot start: each refusal is one line naming the video, and
// it leaves no descriptor open and no partial file behind. The failures are real ones (an ffmpeg
// that cannot run, a process out of descriptors) rather than stand-ins, so the test sees what the
// program would; the videos themselves are checked through the program with ffprobe. What goes to
// ffmpeg is caught by a stand-in that keeps its input, which the real ffprobe then reads: the
// stream's frames, their times and colours, and how few a still screen sends.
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
#include <sstream>
#include <string>
#include <vector>

#include "screen/vga_adapter.h"
#include "support/scratch_files.h"
#include "support/video_probe.h"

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

// An ffmpeg that keeps what it is sent in folder/sent.mkv, alone on PATH while it lives.
class CapturingEncoder {
  public:
    explicit CapturingEncoder(const fs::path& folder)
        : capture_(folder / "sent.mkv"),
          path_((fs::create_directories(folder / "bin"), folder / "bin")) {
        std::ofstream(folder / "bin/ffmpeg")
            << "#!/bin/sh\nexec /bin/cat > '" << capture_.string() << "'\n";
        fs::permissions(folder / "bin/ffmpeg", fs::perms::owner_all);
    }

  private:
    fs::path capture_;
    PathOf path_;
};

TEST(VideoRecorder, SendsFfmpegIndexedFramesWithPaletteEachAtAFrameOfItsOwn) {
    const fs::path folder = scratch("stream");
    const fs::path capture = folder / "sent.mkv";
    {
        const CapturingEncoder encoder(folder);
        VideoRecorder recorder(folder / "run.mkv", video_container_of("run.mkv"), 70);
        VgaAdapter adapter;
        recorder.record(adapter.view(), 0);  // the text screen, black
        adapter.set_screen_mode(13);
        adapter.set_palette(0, 0x3F);  // all red
        recorder.record(adapter.view(), 0.5);
        adapter.set_palette(0, 0x3F00);  // all green, within the same 1/70 s: the next frame
        recorder.record(adapter.view(), 0.505);
        recorder.finish(adapter.view(), 1);
    }
    EXPECT_EQ(testing::probed(capture,
                              "-show_entries stream=codec_name,pix_fmt,width,height -of csv=p=0"),
              "rawvideo,640,400,pal8\n");
    // Microseconds of whole frames; each lasts a frame (in whole nanoseconds) unless a later one
    // comes later, the last one as its block says.
    EXPECT_EQ(testing::probed(capture, "-show_entries packet=pts_time,duration_time -of csv=p=0"),
              "0.000000,0.014285\n0.500000,0.014285\n0.514286,0.014285\n1.000000,0.014286\n");
    const fs::path pixels = folder / "pixels";
    ASSERT_EQ(
        std::system(("ffmpeg -v error -i '" + capture.string() +
                     "' -fps_mode passthrough -f rawvideo -pix_fmt rgb24 '" + pixels.string() + "'")
                        .c_str()),
        0);
    const std::string decoded = testing::file_contents(pixels);
    const std::size_t frame_bytes = 640 * 400 * 3;
    ASSERT_EQ(decoded.size(), 4 * frame_bytes);
    const auto first_pixel = [&](int frame) {
        const char* rgb = decoded.data() + frame * frame_bytes;
        return std::to_string(static_cast<unsigned char>(rgb[0])) + " " +
               std::to_string(static_cast<unsigned char>(rgb[1])) + " " +
               std::to_string(static_cast<unsigned char>(rgb[2]));
    };
    EXPECT_EQ(first_pixel(0), "0 0 0");
    EXPECT_EQ(first_pixel(1), "255 0 0");
    EXPECT_EQ(first_pixel(2), "0 255 0");
    EXPECT_EQ(first_pixel(3), "0 255 0");
}

TEST(VideoRecorder, SendsAStillScreenOnlyAsOftenAsItsReadersNeedIt) {
    const struct {
        const char* name;
        const char* path;
        const char* container;
        int frames;
    } cases[] = {
        // The first frame, and the final screen's, which tells the wait's end.
        {"a Matroska file", "run.mkv", "run.mkv", 2},
        // The first screen for each of its first 20 frames, which ffprobe reads a rate from.
        {"an MP4 file", "run.mp4", "run.mp4", first_screen_frames + 1},
        // Once every 18 frames (a quarter of a second, rounded), which a player shows at once.
        {"a stream", "-", "-.mkv", 1 + 349 / 18 + 1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const fs::path folder = scratch("still");
        const fs::path capture = folder / "sent.mkv";
        const fs::path path = test.path == std::string("-") ? fs::path("-") : folder / test.path;
        {
            const CapturingEncoder encoder(folder);
            VideoRecorder recorder(path, video_container_of(test.container), 70);
            VgaAdapter adapter;
            // Five seconds of a still screen, handed over as often as it is shown.
            for (int frame = 0; frame < 350; ++frame) recorder.record(adapter.view(), frame / 70.0);
            recorder.finish(adapter.view(), 5);
        }
        std::istringstream packets(
            testing::probed(capture, "-show_entries packet=pts_time -of csv=p=0"));
        int frames = 0;
        for (std::string line; std::getline(packets, line);) frames += !line.empty();
        EXPECT_EQ(frames, test.frames);
    }
}

}  // namespace
}  // namespace zorblane
