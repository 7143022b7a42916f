// SPDX-License-Identifier: GPL-2.0-or-later
// Recording presents as numbered PNG files.
#include "display/recording/recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "display/common/png_file.h"
#include "display/recording/gif_recorder.h"
#include "display/recording/recording_format.h"
#include "display/recording/video_recorder.h"
#include "screen/indexed_image.h"

namespace zorblane {

FrameDirectoryRecorder::FrameDirectoryRecorder(std::filesystem::path directory)
    : directory_(std::move(directory)) {
    std::error_code error;
    std::filesystem::create_directories(directory_, error);
    if (error || !std::filesystem::is_directory(directory_)) {
        throw RecordingError("cannot create directory " + directory_.string() + ": " +
                             (error ? error.message() : "a file of that name is in the way"));
    }
    // Only a real write shows that files can be made there (permissions, read-only mounts).
    std::string probe = (directory_ / ".zorblane-probe-XXXXXX").string();
    const int descriptor = mkstemp(probe.data());
    if (descriptor < 0) {
        throw RecordingError("cannot write into directory " + directory_.string() + ": " +
                             std::strerror(errno));
    }
    close(descriptor);
    unlink(probe.c_str());
}

namespace {

std::string frame_name(long number) {
    char name[32];
    std::snprintf(name, sizeof name, "%06ld.png", number);
    return name;
}

// The number of a file this recorder could have written, or 0 for any other name.
long frame_number(const std::string& name) {
    if (name.size() < 10 || name.size() > 20 || !name.ends_with(".png")) return 0;
    long number = 0;
    for (std::size_t i = 0; i + 4 < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        number = number * 10 + (name[i] - '0');
    }
    return frame_name(number) == name ? number : 0;
}

}  // namespace

void FrameDirectoryRecorder::record(const ScreenView& screen, double) {
    if (last_ && same_picture(last_->view(), screen)) return;
    try {
        write_png(directory_ / frame_name(frames_written_ + 1), image_of(screen));
    } catch (const PngError& error) {
        remove_later_frames();
        throw RecordingError(error.what());
    }
    ++frames_written_;
    if (!last_) last_.emplace();
    last_->assign(screen);
}

void FrameDirectoryRecorder::finish(const ScreenView& screen, double seconds) {
    record(screen, seconds);
    remove_later_frames();
}

void FrameDirectoryRecorder::remove_later_frames() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory_, error)) {
        if (frame_number(entry.path().filename().string()) > frames_written_) {
            std::error_code ignored;  // a frame that cannot go stays; the run's own are complete
            std::filesystem::remove(entry.path(), ignored);
        }
    }
}

std::unique_ptr<Recorder> open_recorder(const std::string& destination,
                                        const RecordingSettings& settings) {
    const std::filesystem::path path(destination);
    switch (recording_format_of(destination).value_or(RecordingFormat::frame_folder)) {
        case RecordingFormat::gif:
            return std::make_unique<GifRecorder>(path, settings.frames_per_second,
                                                 settings.gif_plays);
        case RecordingFormat::video:
            return std::make_unique<VideoRecorder>(path, settings.frames_per_second,
                                                   settings.ffmpeg_log);
        case RecordingFormat::frame_folder:
            break;
    }
    return std::make_unique<FrameDirectoryRecorder>(path);
}

}  // namespace zorblane
