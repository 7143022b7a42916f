// SPDX-License-Identifier: GPL-2.0-or-later
// Video recordings: each frame piped to ffmpeg as raw RGB, its messages kept in memory for the
// error that names what went wrong.
#include "display/recording/video_recorder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "display/recording/canvas.h"
#include "display/recording/recording_format.h"

extern char** environ;

namespace zorblane {

std::filesystem::path find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t at = 0;
    while (at <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', at), folders.size());
        const std::filesystem::path candidate =
            std::filesystem::path(folders.substr(at, end - at)) / name;
        if (end > at && access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return {};
}

VideoRecorder::VideoRecorder(std::filesystem::path path, int frames_per_second, FfmpegLog log)
    : path_(std::move(path)), log_(log) {
    const std::filesystem::path ffmpeg = find_on_path("ffmpeg");
    if (ffmpeg.empty()) {
        throw RecordingError("cannot record " + path_.string() +
                             ": ffmpeg is not installed (Debian package ffmpeg)");
    }
    partial_ = path_;
    partial_ += ".partial";
    // Made here, so that a path that cannot be written is named as such before ffmpeg starts.
    const int probe = ::open(partial_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (probe < 0)
        throw RecordingError("cannot write " + path_.string() + ": " + std::strerror(errno));
    ::close(probe);
    // The constructor's way out when it cannot go on: the destructor does not run for an object
    // never made, so what is already held is given back here, and the removal cannot throw over
    // the error being reported.
    const auto abandon = [this](const std::string& reason) {
        if (messages_ >= 0) ::close(messages_);
        messages_ = -1;
        std::error_code ignored;
        std::filesystem::remove(partial_, ignored);
        throw RecordingError("cannot record " + path_.string() + ": " + reason);
    };
    messages_ = memfd_create("ffmpeg messages", MFD_CLOEXEC);
    if (messages_ < 0) abandon(std::strerror(errno));

    const VideoContainer& container = video_container_of(path_.string());
    const std::string rate =
        std::to_string(frames_per_second > 0 ? frames_per_second : vga_refresh_rate);
    // WebM keeps the display size in whole pixels: 640 x 400 at 4:3 would be 533.3 x 400, so
    // its frames are 960 x 600 (every pixel of the 320 x 200 screen three by three), shown at
    // 800 x 600.
    const std::string filters =
        container.whole_display_width ? "scale=960:600:flags=neighbor,setdar=4/3" : "setdar=4/3";
    std::vector<std::string> arguments = {ffmpeg.string(),
                                          "-hide_banner",
                                          "-nostdin",
                                          "-nostats",
                                          "-loglevel",
                                          log_ == FfmpegLog::kept ? "info" : "error",
                                          "-xerror",
                                          "-y",
                                          "-f",
                                          "rawvideo",
                                          "-pix_fmt",
                                          "rgb24",
                                          "-video_size",
                                          "640x400",
                                          "-framerate",
                                          rate,
                                          "-i",
                                          "pipe:0",
                                          "-vf",
                                          filters,
                                          "-pix_fmt",
                                          "yuv420p",
                                          "-c:v",
                                          std::string(container.encoder)};
    if (container.encoder == "libvpx-vp9") {
        // VP9's default speed encodes some 30 frames a second here, too slow to keep up with
        // the run; its real-time setting manages five times that, for a file twice the size.
        arguments.insert(arguments.end(),
                         {"-b:v", "0", "-crf", "30", "-deadline", "realtime", "-cpu-used", "8"});
    } else {
        arguments.insert(arguments.end(), {"-crf", "18"});
    }
    arguments.insert(arguments.end(), {"-f", std::string(container.muxer), partial_.string()});

    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) abandon(std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, messages_, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int spawned =
        posix_spawn(&encoder_, ffmpeg.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    if (spawned != 0) {
        close(ends[1]);
        encoder_ = -1;
        abandon(std::string("cannot start ffmpeg: ") + std::strerror(spawned));
    }
    pipe_ = ends[1];
}

VideoRecorder::~VideoRecorder() {
    if (pipe_ >= 0) close(pipe_);
    if (encoder_ > 0) {
        wait_for_encoder();
        std::error_code ignored;
        std::filesystem::remove(partial_, ignored);  // never finished: no half-written file stays
    }
    if (messages_ >= 0) close(messages_);
}

int VideoRecorder::wait_for_encoder() {
    int status = 0;
    while (waitpid(encoder_, &status, 0) < 0 && errno == EINTR) {
    }
    encoder_ = -1;
    return status;
}

std::string VideoRecorder::messages() const {
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t count = ::pread(messages_, buffer, sizeof buffer, at);
        if (count <= 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
        at += count;
    }
    return text;
}

void VideoRecorder::keep_log() const {
    if (log_ != FfmpegLog::kept) return;
    std::filesystem::path log = path_;
    log += ".ffmpeg-log";
    std::ofstream(log, std::ios::binary) << messages();
}

// ffmpeg's last three messages, joined into one line, for the error that must stay one line.
std::string VideoRecorder::last_messages() const {
    const std::string text = messages();
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == text.npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        line.erase(0, line.find_first_not_of(' '));
        if (line.empty() || line.starts_with("Last message repeated")) continue;
        lines.push_back(line.substr(0, 300));
    }
    std::string joined;
    for (std::size_t i = lines.size() > 3 ? lines.size() - 3 : 0; i < lines.size(); ++i)
        joined += (joined.empty() ? "" : " / ") + lines[i];
    return joined;
}

void VideoRecorder::fail(const std::string& reason) {
    if (pipe_ >= 0) close(pipe_);
    pipe_ = -1;
    if (encoder_ > 0) wait_for_encoder();
    const std::string detail = last_messages();
    keep_log();
    std::error_code ignored;
    std::filesystem::remove(partial_, ignored);
    const std::string log = log_ == FfmpegLog::kept
                                ? "; ffmpeg's messages are in " + path_.string() + ".ffmpeg-log"
                                : "";
    throw RecordingError("cannot write " + path_.string() + ": " + reason +
                         (detail.empty() ? "" : ": " + detail) + "; the file was removed" + log);
}

void VideoRecorder::record(const ScreenView& screen, double) {
    if (pipe_ < 0) return;
    const IndexedImage image = canvas_of(screen);
    std::vector<unsigned char> rgb;
    rgb.reserve(image.pixels.size() * 3);
    for (std::uint8_t index : image.pixels) {
        const Rgb8& colour = image.palette[index];
        rgb.insert(rgb.end(), {colour.red, colour.green, colour.blue});
    }
    std::size_t written = 0;
    while (written < rgb.size()) {
        const ssize_t count = ::write(pipe_, rgb.data() + written, rgb.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) fail("ffmpeg stopped taking frames");
        written += static_cast<std::size_t>(count);
    }
}

void VideoRecorder::finish(const ScreenView& screen, double seconds) {
    if (pipe_ < 0) return;
    record(screen, seconds);
    close(pipe_);
    pipe_ = -1;
    const int status = wait_for_encoder();
    if (WIFSIGNALED(status)) {
        fail(std::string("ffmpeg was killed by ") + strsignal(WTERMSIG(status)));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("ffmpeg failed");
    std::error_code failure;
    keep_log();
    std::filesystem::rename(partial_, path_, failure);
    if (failure) throw RecordingError("cannot write " + path_.string() + ": " + failure.message());
}

}  // namespace zorblane
