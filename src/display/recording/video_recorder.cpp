// SPDX-License-Identifier: GPL-2.0-or-later
// Video recordings: each frame piped to ffmpeg as indexed pixels and a palette, its messages kept
// in memory for the error that names what went wrong.
#include "display/recording/video_recorder.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "display/common/ending_signals.h"
#include "display/recording/canvas.h"
#include "display/recording/matroska_stream.h"
#include "display/recording/recording_output.h"

namespace zorblane {
namespace {

// The waits for ffmpeg go in steps this long, each a chance to see whether it made progress.
constexpr int wait_step_milliseconds = 100;
constexpr int stall_steps = encoder_stall_seconds * 1000 / wait_step_milliseconds;
// Once an ending signal is held: ffmpeg waiting on a reader of standard output that has stopped
// would hold the run for the whole stall.
constexpr int ending_steps = static_cast<int>(ending_patience.count()) / wait_step_milliseconds;

// Counts the steps in which ffmpeg made no progress, from the signal on once one is held, and
// once they are too many says for how long it did nothing ("10 s"); empty until then.
class StallWatch {
  public:
    std::string step(long long progress) {
        const int signal = HeldEndingSignals::received();
        if (progress != progress_ || (signal != 0 && !std::exchange(signal_seen_, true))) {
            progress_ = progress;
            idle_steps_ = 0;
            return "";
        }
        ++idle_steps_;
        if (signal == 0 && idle_steps_ >= stall_steps)
            return std::to_string(encoder_stall_seconds) + " s";
        if (signal != 0 && idle_steps_ >= ending_steps) {
            return std::to_string(ending_patience.count()) + " ms after " + signal_name(signal);
        }
        return "";
    }
    void progressed() { idle_steps_ = 0; }

  private:
    long long progress_ = -1;
    int idle_steps_ = 0;
    bool signal_seen_ = false;
};

enum class Output { file, standard_output };

constexpr std::size_t canvas_bytes = static_cast<std::size_t>(canvas_width) * canvas_height;
constexpr std::size_t palette_bytes = 256 * 4;  // ffmpeg's palette: 32-bit ARGB in memory order
// How often a still screen goes to a stream's reader again.
constexpr double still_stream_seconds = 0.25;

// The ffmpeg arguments that turn the piped frames into the container's video. H.264 keeps colour
// at half resolution each way (4:2:0): every pixel of the 640 x 400 picture becomes 2 x 2, so no
// colour sample straddles two of them. VP9 keeps it at full resolution (4:4:4), and WebM keeps
// the display size in whole pixels: 640 x 400 at 4:3 would be 533.3 x 400, so its frames are
// 960 x 600, shown at 800 x 600: the graphics screen's pixels 3 x 3, the text's 1 or 2 wide
// (1920 x 1200, exact for both, encodes at a third of the speed, too slow to keep up with the
// run on a busy machine). The colours are tagged as converted.
//
// The frames keep the times they came with, counted in frames of the run's rate: MP4 then says
// that rate in its time scale and H.264 in its timing, so that a tool reading it back (ffprobe's
// frame rate, a re-encode) keeps every frame. AVI keeps no frame's time: ffmpeg repeats a still
// screen's frame there.
std::vector<std::string> encoder_arguments(const VideoContainer& container, Output output,
                                           int frames_per_second) {
    const bool vp9 = container.encoder == "libvpx-vp9";
    const bool variable_rate = container.muxer != "avi";
    const bool mp4 = container.muxer == "mp4" || container.muxer == "mov";
    const std::string size = vp9 ? "960:600" : "1280:800";
    const std::string format = vp9 ? "yuv444p" : "yuv420p";
    const std::string rate = std::to_string(frames_per_second);
    std::vector<std::string> arguments = {
        "-vf",
        "scale=" + size + ":flags=neighbor:out_color_matrix=bt709:out_range=tv,format=" + format +
            ",setdar=4/3",
        "-pix_fmt",
        format,
        "-colorspace",
        "bt709",
        "-color_primaries",
        "bt709",
        "-color_trc",
        "bt709",
        "-color_range",
        "tv",
        "-c:v",
        std::string(container.encoder)};
    if (variable_rate) {
        arguments.insert(arguments.end(),
                         {"-fps_mode", "passthrough", "-enc_time_base", "1/" + rate});
    } else {
        arguments.insert(arguments.end(), {"-fps_mode", "cfr", "-r", rate});
    }
    // Two ticks a frame: ffprobe takes the rate of an MP4 of more than 15 frames from the
    // greatest common divisor of their times' steps, but only when it is more than one tick.
    if (mp4) {
        arguments.insert(arguments.end(),
                         {"-video_track_timescale", std::to_string(2 * frames_per_second)});
    }
    if (vp9) {
        // VP9's default speed is far too slow to keep up with the run; its real-time setting
        // manages it, for a larger file, which tuning for screen content makes 40 % smaller.
        arguments.insert(arguments.end(),
                         {"-b:v", "0", "-crf", "24", "-deadline", "realtime", "-cpu-used", "8",
                          "-row-mt", "1", "-tile-columns", "2", "-tune-content", "screen"});
    } else {
        // No B-frames: with frames of varying length, their reordering leaves decoding times
        // that players and ffprobe stumble on (a frame lost at a still screen's end).
        arguments.insert(arguments.end(), {"-preset", "veryfast", "-crf", "16", "-bf", "0"});
        // A stream's reader sees each frame as it is encoded, not a lookahead's worth later.
        if (output == Output::standard_output)
            arguments.insert(arguments.end(), {"-tune", "zerolatency"});
    }
    if (mp4) {
        // A file gets its index at the front, so players start before all of it has arrived; a
        // stream, which cannot be gone back over, comes in fragments, one a frame.
        arguments.insert(arguments.end(),
                         {"-movflags", output == Output::file
                                           ? "+faststart"
                                           : "+frag_every_frame+empty_moov+default_base_moof"});
    }
    if (output == Output::standard_output)
        arguments.insert(arguments.end(), {"-flush_packets", "1"});
    return arguments;
}

}  // namespace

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

VideoRecorder::VideoRecorder(std::filesystem::path path, const VideoContainer& container,
                             int frames_per_second, FfmpegLog log, Replacing replacing)
    : path_(std::move(path)),
      name_(path_ == "-" ? "the video on standard output" : path_.string()),
      frames_per_second_(frames_per_second > 0 ? frames_per_second : vga_refresh_rate),
      log_(log),
      replacing_(replacing),
      streaming_(path_ == "-"),
      repeats_first_screen_(container.muxer == "mp4" || container.muxer == "mov"),
      slots_(frames_per_second_) {
    const Output output = path_ == "-" ? Output::standard_output : Output::file;
    const std::filesystem::path ffmpeg = find_on_path("ffmpeg");
    if (ffmpeg.empty()) {
        throw RecordingError("cannot record " + name_ +
                             ": ffmpeg is not installed (Debian package ffmpeg)");
    }
    // Made here, so that a path that cannot be written is named as such before ffmpeg starts;
    // ffmpeg writes it through the descriptor, whatever becomes of the name meanwhile.
    if (output == Output::file) {
        FolderFailure failure;
        folder_ = Folder::try_of_file(path_, failure);
        if (!folder_) {
            throw RecordingError(
                (failure.cause == FolderError::Cause::path ? "cannot write " : "cannot record ") +
                name_ + ": " + failure.reason);
        }
        try {
            file_.emplace(*folder_, path_.filename().string(), replacing);
        } catch (const NewFileError& error) {
            throw RecordingError(error.what());
        }
    }
    // The constructor's way out when it cannot go on: the destructor does not run for an object
    // never made, so what is already held is given back here (file_, a member, removes its
    // file itself).
    const auto abandon = [this](const std::string& reason) {
        if (messages_ >= 0) ::close(messages_);
        messages_ = -1;
        throw RecordingError("cannot record " + name_ + ": " + reason);
    };
    messages_ = memfd_create("ffmpeg messages", MFD_CLOEXEC);
    if (messages_ < 0) abandon(std::strerror(errno));

    std::vector<std::string> arguments = {
        ffmpeg.string(), "-hide_banner", "-nostdin",
        "-nostats",      "-loglevel",    log_ == FfmpegLog::kept ? "info" : "error",
        "-xerror",       "-y",           "-f",
        "matroska",      "-i",           "pipe:0"};
    for (std::string& argument : encoder_arguments(container, output, frames_per_second_))
        arguments.push_back(std::move(argument));
    arguments.insert(arguments.end(), {"-f", std::string(container.muxer),
                                       output == Output::file ? "/proc/self/fd/3" : "pipe:1"});

    // The frames go through a pipe written without blocking, so that a stalled encoder is
    // noticed.
    ChildStart start;
    start.arguments = std::move(arguments);
    start.input = ChildStream::pipe;
    start.output = output == Output::file ? ChildStream::null : ChildStream::inherited;
    start.group = ChildGroup::own;
    if (output == Output::file) start.descriptors.emplace_back(file_->descriptor(), 3);
    start.descriptors.emplace_back(messages_, 2);
    try {
        encoder_.emplace(ChildProcess::spawn(start));
    } catch (const ChildStartError& error) {
        abandon(error.step() == ChildStartError::Step::program
                    ? "cannot start ffmpeg: " + error.code().message()
                    : error.code().message());
    }
    picture_.reserve(canvas_bytes + palette_bytes);
    const std::vector<unsigned char> header =
        matroska_header(canvas_width, canvas_height, frames_per_second_);
    write_all(header.data(), header.size());
}

VideoRecorder::~VideoRecorder() {
    // Unless it finished, ffmpeg's group is killed: its file goes (file_ removes it), so ffmpeg
    // need not complete it.
    encoder_.reset();
    if (messages_ >= 0) close(messages_);
}

int VideoRecorder::frames_pipe() const {
    return encoder_ ? encoder_->input() : -1;
}

// A figure that changes whenever ffmpeg does something: its processor time, and the size of
// what it has written.
long long VideoRecorder::encoder_progress() const {
    long long progress = 0;
    std::ifstream stat("/proc/" + std::to_string(encoder_->pid()) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t name_end = text.rfind(')');
    if (name_end != text.npos) {
        std::istringstream fields(text.substr(name_end + 2));
        std::string field;
        // After the name: state is field 3; utime and stime are fields 14 and 15.
        for (int number = 3; number <= 15 && fields >> field; ++number) {
            if (number >= 14) progress += std::atoll(field.c_str());
        }
    }
    struct stat file {};
    if (file_ && ::fstat(file_->descriptor(), &file) == 0) progress += file.st_size;
    return progress;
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

std::string VideoRecorder::keep_log() const {
    if (log_ != FfmpegLog::kept || !folder_) return "";
    const std::string name = path_.filename().string() + ".ffmpeg-log";
    const std::filesystem::path log = folder_->shown(name);
    try {
        NewFile file(*folder_, name, replacing_);
        const std::string text = messages();
        std::size_t written = 0;
        while (written < text.size()) {
            const ssize_t count =
                ::write(file.descriptor(), text.data() + written, text.size() - written);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0)
                throw NewFileError("cannot write " + log.string() + ": " + std::strerror(errno));
            written += static_cast<std::size_t>(count);
        }
        file.complete();
    } catch (const NewFileError& error) {
        return error.what();
    }
    return "";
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

// Whether the video has grown to the file size limit (ulimit -f): ffmpeg's own words for it are
// only "File too large".
bool VideoRecorder::at_file_size_limit() const {
    rlimit limit{};
    struct stat file {};
    return file_ && getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
           file_->descriptor() >= 0 && ::fstat(file_->descriptor(), &file) == 0 &&
           static_cast<rlim_t>(file.st_size) >= limit.rlim_cur;
}

void VideoRecorder::fail(const std::string& reason) {
    encoder_.reset();  // killed unless it has ended
    const std::string detail =
        (at_file_size_limit() ? write_failure(EFBIG) + ": " : std::string()) + last_messages();
    const std::string log_failure = keep_log();
    file_.reset();
    std::string log;
    if (log_ == FfmpegLog::kept && path_ != "-") {
        log = log_failure.empty() ? "; ffmpeg's messages are in " + path_.string() + ".ffmpeg-log"
                                  : "; ffmpeg's messages are lost: " + log_failure;
    }
    throw RecordingError("cannot write " + name_ + ": " + reason +
                         (detail.empty() ? "" : ": " + detail) +
                         (path_ == "-" ? "" : "; the file was removed") + log);
}

void VideoRecorder::write_all(const unsigned char* bytes, std::size_t size) {
    std::size_t written = 0;
    StallWatch watch;
    while (written < size) {
        const ssize_t count = ::write(frames_pipe(), bytes + written, size - written);
        if (count > 0) {
            written += static_cast<std::size_t>(count);
            watch.progressed();
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && errno != EAGAIN) fail("ffmpeg stopped taking frames");
        pollfd request{frames_pipe(), POLLOUT, 0};
        if (::poll(&request, 1, wait_step_milliseconds) != 0) continue;
        const std::string stalled = watch.step(encoder_progress());
        if (!stalled.empty()) fail("ffmpeg took no frame and did nothing for " + stalled);
    }
}

void VideoRecorder::send(long slot, std::optional<long> lasting_frames) {
    const auto microseconds = [this](long frames) {
        return static_cast<std::int64_t>(std::llround(frames * 1e6 / frames_per_second_));
    };
    std::optional<std::int64_t> duration;
    if (lasting_frames) duration = microseconds(slot + *lasting_frames) - microseconds(slot);
    const std::vector<unsigned char> start =
        matroska_frame_start(microseconds(slot), picture_.size(), duration);
    write_all(start.data(), start.size());
    write_all(picture_.data(), picture_.size());
    ++frames_sent_;
}

namespace {

// A screen as the stream carries it: its pixels, then ffmpeg's palette.
std::vector<unsigned char> picture_of(const ScreenView& screen) {
    const IndexedImage image = canvas_of(screen);
    std::vector<unsigned char> picture(image.pixels.begin(), image.pixels.end());
    picture.resize(canvas_bytes + palette_bytes, 0);
    unsigned char* palette = picture.data() + canvas_bytes;
    for (const Rgb8& colour : image.palette) {
        *palette++ = colour.blue;
        *palette++ = colour.green;
        *palette++ = colour.red;
        *palette++ = 0xFF;
    }
    return picture;
}

}  // namespace

void VideoRecorder::repeat_first_screen(long until_slot) {
    if (!repeats_first_screen_) return;
    const long last = std::min(until_slot, first_screen_frames - 1L);
    while (frames_pipe() >= 0 && slots_.last() < last)
        send(slots_.take(slots_.seconds_of(slots_.last() + 1)));
}

void VideoRecorder::record(const ScreenView& screen, double seconds) {
    if (frames_pipe() < 0) return;
    std::vector<unsigned char> picture = picture_of(screen);
    if (picture == picture_) {
        // Still: a stream's reader is shown the screen again now and then, a file waits.
        const long due = slots_.last() + std::lround(still_stream_seconds * frames_per_second_);
        repeat_first_screen(slots_.nearest(seconds));
        if (streaming_ && slots_.nearest(seconds) >= due) send(slots_.take(seconds));
        return;
    }
    repeat_first_screen(slots_.nearest(seconds) - 1);
    repeats_first_screen_ = repeats_first_screen_ && picture_.empty();
    picture_ = std::move(picture);
    send(slots_.take(seconds));
}

void VideoRecorder::finish(const ScreenView& screen, double seconds) {
    if (frames_pipe() < 0) return;
    repeat_first_screen(slots_.nearest(seconds) - 1);
    // The final screen stays up for one frame, after the last one sent, as its block says: the
    // file's end tells no later frame's time.
    picture_ = picture_of(screen);
    send(slots_.take(seconds), 1);
    if (frames_pipe() < 0) return;
    encoder_->close_input();
    int status = 0;
    for (StallWatch watch;;) {
        if (const std::optional<int> ended = encoder_->try_wait()) {
            status = *ended;
            break;
        }
        const timespec step{0, wait_step_milliseconds * 1'000'000L};
        nanosleep(&step, nullptr);
        const std::string stalled = watch.step(encoder_progress());
        if (!stalled.empty()) fail("ffmpeg did nothing for " + stalled + " while finishing");
    }
    encoder_.reset();
    if (WIFSIGNALED(status)) {
        fail(std::string("ffmpeg was killed by ") + strsignal(WTERMSIG(status)));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("ffmpeg failed");
    const std::string log_failure = keep_log();
    if (file_) {
        try {
            file_->complete();
        } catch (const NewFileError& error) {
            throw RecordingError(error.what());
        }
    }
    if (!log_failure.empty()) throw RecordingError(log_failure + "; the video is complete");
}

}  // namespace zorblane
