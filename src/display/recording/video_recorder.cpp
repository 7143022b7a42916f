// Piping frames to ffmpeg.
#include "display/recording/video_recorder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "display/recording/canvas.h"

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

VideoRecorder::VideoRecorder(std::filesystem::path path, int frames_per_second)
    : path_(std::move(path)) {
    const std::filesystem::path ffmpeg = find_on_path("ffmpeg");
    if (ffmpeg.empty()) {
        throw RecordingError("cannot record " + path_.string() +
                             ": ffmpeg is not installed (Debian package ffmpeg)");
    }
    partial_ = path_;
    partial_ += ".partial";
    log_ = path_;
    log_ += ".ffmpeg-log";
    const bool webm = path_.extension() == ".webm";
    const std::string rate =
        std::to_string(frames_per_second > 0 ? frames_per_second : vga_refresh_rate);
    std::vector<std::string> arguments = {
        ffmpeg.string(), "-hide_banner", "-loglevel",   "error",    "-y",         "-f", "rawvideo",
        "-pix_fmt",      "rgb24",        "-video_size", "640x400",  "-framerate", rate, "-i",
        "pipe:0",        "-vf",          "setdar=4/3",  "-pix_fmt", "yuv420p"};
    if (webm) {
        arguments.insert(arguments.end(),
                         {"-c:v", "libvpx-vp9", "-b:v", "0", "-crf", "30", "-f", "webm"});
    } else {
        arguments.insert(arguments.end(), {"-c:v", "libx264", "-crf", "18", "-f", "mp4"});
    }
    arguments.push_back(partial_.string());

    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw RecordingError("cannot record " + path_.string() + ": " + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int spawned =
        posix_spawn(&encoder_, ffmpeg.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    if (spawned != 0) {
        close(ends[1]);
        encoder_ = -1;
        throw RecordingError("cannot record " + path_.string() +
                             ": cannot start ffmpeg: " + std::strerror(spawned));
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
}

int VideoRecorder::wait_for_encoder() {
    int status = 0;
    while (waitpid(encoder_, &status, 0) < 0 && errno == EINTR) {
    }
    encoder_ = -1;
    return status;
}

void VideoRecorder::fail(const std::string& reason) {
    if (pipe_ >= 0) close(pipe_);
    pipe_ = -1;
    if (encoder_ > 0) wait_for_encoder();
    std::string detail;
    std::ifstream log(log_);
    std::getline(log, detail);
    std::error_code ignored;
    std::filesystem::remove(partial_, ignored);
    throw RecordingError("cannot write " + path_.string() + ": " + reason +
                         (detail.empty() ? "" : " (" + detail + ")") + "; see " + log_.string());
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
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        encoder_ = 0;
        fail("ffmpeg failed");
    }
    std::error_code failure;
    std::filesystem::rename(partial_, path_, failure);
    if (failure) throw RecordingError("cannot write " + path_.string() + ": " + failure.message());
    std::filesystem::remove(log_, failure);
}

}  // namespace zorblane
