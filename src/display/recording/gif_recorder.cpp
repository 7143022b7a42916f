// SPDX-License-Identifier: GPL-2.0-or-later
// GIF writing with giflib.
#include "display/recording/gif_recorder.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "display/recording/canvas.h"

namespace zorblane {

long centiseconds(double seconds) {
    return std::lround(seconds * 100.0);
}

GifRecorder::GifRecorder(std::filesystem::path path, int frames_per_second, int plays)
    : path_(std::move(path)),
      frame_centiseconds_(std::max(2, static_cast<int>(std::lround(100.0 / frames_per_second)))) {
    partial_ = path_;
    partial_ += ".partial";
    // Opened here rather than by giflib, which would make the file readable by its owner only.
    const int descriptor = ::open(partial_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0)
        throw RecordingError("cannot write " + path_.string() + ": " + std::strerror(errno));
    int error = 0;
    gif_ = EGifOpenFileHandle(descriptor, &error);
    if (!gif_) {
        ::close(descriptor);
        throw RecordingError("cannot write " + path_.string() + ": " + GifErrorString(error));
    }
    EGifSetGifVersion(gif_, true);
    if (EGifPutScreenDesc(gif_, canvas_width, canvas_height, 8, 0, nullptr) == GIF_ERROR) {
        fail(GifErrorString(gif_->Error));
    }
    if (plays != 1) write_loop_block(plays);
}

// The application extension browsers and viewers read the loop count from; it must come before
// the first image. The count is the repeats after the first play, 0 for ever.
void GifRecorder::write_loop_block(int plays) {
    const int repeats = plays == 0 ? 0 : std::min(plays - 1, 0xFFFF);
    const GifByteType loop[3] = {1, static_cast<GifByteType>(repeats & 0xFF),
                                 static_cast<GifByteType>(repeats >> 8)};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 3, loop) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
        fail(GifErrorString(gif_->Error));
    }
}

GifRecorder::~GifRecorder() {
    if (gif_) {
        int error = 0;
        EGifCloseFile(gif_, &error);
        std::error_code ignored;
        std::filesystem::remove(partial_, ignored);  // never finished: no half-written file stays
    }
}

void GifRecorder::fail(const std::string& reason) {
    int error = 0;
    EGifCloseFile(gif_, &error);
    gif_ = nullptr;
    std::error_code ignored;
    std::filesystem::remove(partial_, ignored);
    throw RecordingError("cannot write " + path_.string() + ": " + reason +
                         "; the file was removed");
}

void GifRecorder::write_pending(int delay) {
    const IndexedImage& image = *pending_;
    // Graphics control extension: no transparency, no disposal, the delay in centiseconds.
    const GifByteType control[4] = {0, static_cast<GifByteType>(delay & 0xFF),
                                    static_cast<GifByteType>(delay >> 8), 0};
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_ERROR)
        fail(GifErrorString(gif_->Error));
    std::vector<GifColorType> colours;
    for (const Rgb8& colour : image.palette)
        colours.push_back({colour.red, colour.green, colour.blue});
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
    const int written = EGifPutImageDesc(gif_, 0, 0, image.width, image.height, false, map);
    GifFreeMapObject(map);
    if (written == GIF_ERROR) fail(GifErrorString(gif_->Error));
    std::vector<GifPixelType> row(static_cast<std::size_t>(image.width));
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* pixels =
            image.pixels.data() + static_cast<std::size_t>(y) * image.width;
        row.assign(pixels, pixels + image.width);
        if (EGifPutLine(gif_, row.data(), image.width) == GIF_ERROR)
            fail(GifErrorString(gif_->Error));
    }
}

void GifRecorder::record(const ScreenView& screen, double seconds) {
    if (!gif_) return;
    IndexedImage image = canvas_of(screen);
    const long now = centiseconds(seconds) + delayed_;
    if (!pending_) {
        pending_ = std::move(image);
        pending_mode_ = screen.mode;
        pending_start_ = now;
        return;
    }
    if (image.pixels == pending_->pixels && image.palette == pending_->palette) return;
    if (now - pending_start_ < 2 && screen.mode != pending_mode_) {
        delayed_ += 2 - (now - pending_start_);
        write_pending(2);
        pending_start_ += 2;
    } else if (now - pending_start_ >= 2) {
        write_pending(static_cast<int>(now - pending_start_));
        pending_start_ = now;
    }
    // Too soon for a frame of its own, the new picture replaces the pending one.
    pending_ = std::move(image);
    pending_mode_ = screen.mode;
}

void GifRecorder::finish(const ScreenView& screen, double seconds) {
    if (!gif_ || finished_) return;
    finished_ = true;
    record(screen, seconds);
    // The last picture stays up for one frame of the run's rate after it was shown.
    const long end =
        std::max(centiseconds(seconds) + delayed_, pending_start_) + frame_centiseconds_;
    write_pending(static_cast<int>(end - pending_start_));
    int error = 0;
    const int closed = EGifCloseFile(gif_, &error);
    gif_ = nullptr;
    std::error_code failure;
    if (closed == GIF_ERROR) {
        std::filesystem::remove(partial_, failure);
        throw RecordingError("cannot write " + path_.string() + ": " + GifErrorString(error) +
                             "; the file was removed");
    }
    std::filesystem::rename(partial_, path_, failure);
    if (failure) throw RecordingError("cannot write " + path_.string() + ": " + failure.message());
}

}  // namespace zorblane
