// Recording presents as numbered PNG files.
#include "display/recording/recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "display/common/png_file.h"
#include "display/recording/gif_recorder.h"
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

void FrameDirectoryRecorder::record(const ScreenView& screen, double) {
    if (last_ && same_picture(last_->view(), screen)) return;
    char name[32];
    std::snprintf(name, sizeof name, "%06d.png", frames_written_ + 1);
    try {
        write_png(directory_ / name, image_of(screen));
    } catch (const PngError& error) {
        throw RecordingError(error.what());
    }
    ++frames_written_;
    if (!last_) last_.emplace();
    last_->assign(screen);
}

std::unique_ptr<Recorder> open_recorder(const std::string& destination, int frames_per_second) {
    const std::filesystem::path path(destination);
    const std::string ending = path.extension().string();
    if (ending == ".gif") return std::make_unique<GifRecorder>(path, frames_per_second);
    if (ending == ".mp4" || ending == ".webm")
        return std::make_unique<VideoRecorder>(path, frames_per_second);
    return std::make_unique<FrameDirectoryRecorder>(path);
}

}  // namespace zorblane
