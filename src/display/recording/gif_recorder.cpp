// SPDX-License-Identifier: GPL-2.0-or-later
// GIF writing with giflib.
#include "display/recording/gif_recorder.h"

#include <gif_lib.h>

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

GifRecorder::GifRecorder(std::filesystem::path path, int frames_per_second, int plays,
                         Replacing replacing)
    : path_(std::move(path)),
      name_(path_ == "-" ? "the GIF on standard output" : path_.string()),
      frame_centiseconds_(std::max(2, static_cast<int>(std::lround(100.0 / frames_per_second)))),
      plays_(plays) {
    if (path_ != "-") {
        try {
            file_.emplace(path_, replacing);
        } catch (const NewFileError& error) {
            throw RecordingError(error.what());
        }
    }
    // Written here rather than by giflib, which would make the file readable by its owner only
    // and say "disk full?" of any failed write.
    output_.emplace(file_ ? file_->descriptor() : 1);
    int error = 0;
    gif_ = EGifOpen(this, write_bytes, &error);
    if (!gif_) {
        file_.reset();
        throw RecordingError("cannot write " + name_ + ": " + GifErrorString(error));
    }
    EGifSetGifVersion(gif_, true);
    if (EGifPutScreenDesc(gif_, canvas_width, canvas_height, 8, 0, nullptr) == GIF_ERROR) {
        fail(failure(gif_->Error));
    }
    if (plays != 1) write_loop_block(plays);
}

int GifRecorder::write_bytes(GifFileType* gif, const unsigned char* bytes, int size) {
    auto* recorder = static_cast<GifRecorder*>(gif->UserData);
    return recorder->output_->write(bytes, static_cast<std::size_t>(size)) ? size : 0;
}

std::string GifRecorder::failure(int gif_error) const {
    return output_->failure().empty() ? GifErrorString(gif_error) : output_->failure();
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
        fail(failure(gif_->Error));
    }
}

GifRecorder::~GifRecorder() {
    if (gif_) {
        int error = 0;
        EGifCloseFile(gif_, &error);
    }
    // A GIF never finished leaves no half-written file: file_ removes it.
}

void GifRecorder::fail(const std::string& reason) {
    int error = 0;
    EGifCloseFile(gif_, &error);
    gif_ = nullptr;
    const bool removed = file_.has_value();
    file_.reset();
    throw RecordingError("cannot write " + name_ + ": " + reason +
                         (removed ? "; the file was removed" : ""));
}

// Graphics control extension: no transparency, no disposal, the delay in centiseconds.
void GifRecorder::write_control(int delay) {
    const GifByteType control[4] = {0, static_cast<GifByteType>(delay & 0xFF),
                                    static_cast<GifByteType>(delay >> 8), 0};
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_ERROR)
        fail(failure(gif_->Error));
}

void GifRecorder::write_pending(long delay) {
    const IndexedImage& image = *pending_;
    write_control(static_cast<int>(std::min<long>(delay, longest_gif_delay)));
    std::vector<GifColorType> colours;
    for (const Rgb8& colour : image.palette)
        colours.push_back({colour.red, colour.green, colour.blue});
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
    const int written = EGifPutImageDesc(gif_, 0, 0, image.width, image.height, false, map);
    GifFreeMapObject(map);
    if (written == GIF_ERROR) fail(failure(gif_->Error));
    for (int y = 0; y < image.height; ++y) {
        // giflib takes the row as writable but only reads it.
        GifPixelType* pixels = const_cast<GifPixelType*>(image.pixels.data()) +
                               static_cast<std::size_t>(y) * image.width;
        if (EGifPutLine(gif_, pixels, image.width) == GIF_ERROR) fail(failure(gif_->Error));
    }
    for (delay -= longest_gif_delay; delay > 0; delay -= longest_gif_delay)
        write_corner(static_cast<int>(std::min<long>(delay, longest_gif_delay)));
    // Each frame reaches a reader of standard output as soon as it is complete.
    if (!output_->flush()) fail(output_->failure());
}

// The picture's top left pixel again, which changes nothing on the screen but carries a delay.
void GifRecorder::write_corner(int delay) {
    write_control(delay);
    const Rgb8 corner = pending_->palette[pending_->pixels[0]];
    GifColorType colours[2] = {{corner.red, corner.green, corner.blue}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    const int written = EGifPutImageDesc(gif_, 0, 0, 1, 1, false, map);
    GifFreeMapObject(map);
    GifPixelType pixel = 0;
    if (written == GIF_ERROR || EGifPutLine(gif_, &pixel, 1) == GIF_ERROR)
        fail(failure(gif_->Error));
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
        write_pending(now - pending_start_);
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
    // The last picture stays up for one frame of the run's rate after it was shown, or, before
    // a looping GIF starts again, long enough to read.
    const long shown = std::max(centiseconds(seconds) + delayed_, pending_start_);
    const long end = std::max(shown + frame_centiseconds_,
                              plays_ == 1 ? 0 : pending_start_ + looping_final_centiseconds);
    write_pending(end - pending_start_);
    int error = 0;
    const int closed = EGifCloseFile(gif_, &error);
    gif_ = nullptr;
    if (closed == GIF_ERROR || !output_->flush()) {
        const bool removed = file_.has_value();
        file_.reset();
        throw RecordingError("cannot write " + name_ + ": " + failure(error) +
                             (removed ? "; the file was removed" : ""));
    }
    if (!file_) return;
    try {
        file_->complete();
    } catch (const NewFileError& failure) {
        throw RecordingError(failure.what());
    }
}

}  // namespace zorblane
