// SPDX-License-Identifier: GPL-2.0-or-later
// GIF writing through giflib: each image chosen and encoded by recording/gif_frame.h, the blocks
// around them written here.
#include "display/recording/gif_recorder.h"

#include <algorithm>
#include <cmath>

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
    output_.emplace(file_ ? file_->descriptor() : 1);
    writer_.emplace([this](const std::uint8_t* bytes, std::size_t size) {
        return output_->write(bytes, size);
    });
    open_ = true;
    // No global palette, as every image brings its own. The loop block must come before the
    // first image; its count is the repeats after the first play, 0 for ever.
    check(writer_->put_screen(canvas_width, canvas_height));
    if (plays != 1) check(writer_->put_loop(plays == 0 ? 0 : std::min(plays - 1, 0xFFFF)));
}

GifRecorder::~GifRecorder() = default;  // a GIF never finished leaves no file: file_ removes it

void GifRecorder::write(const std::vector<std::uint8_t>& bytes) {
    check(output_->write(bytes.data(), bytes.size()));
}

void GifRecorder::check(bool written) {
    if (!written) fail();
}

void GifRecorder::fail() {
    open_ = false;
    const bool removed = file_.has_value();
    file_.reset();
    throw RecordingError("cannot write " + name_ + ": " + output_->failure() +
                         (removed ? "; the file was removed" : ""));
}

// The graphics control extension (the delay, "do not dispose" so that the next image is drawn
// over this one, the transparent index), then the image block giflib encoded.
void GifRecorder::write_image(const GifImage& image, int delay) {
    check(writer_->put_control(delay, image.transparent));
    write(image.data);
}

void GifRecorder::write_pending(long delay) {
    const int first_delay = static_cast<int>(std::min<long>(delay, longest_gif_delay));
    if (std::optional<GifImage> image =
            gif_image(shown_ ? &*shown_ : nullptr, *pending_, encoder_)) {
        write_image(*image, first_delay);
        if (shown_) recycle(std::move(*shown_));
        shown_ = std::move(*pending_);  // replaced before it is looked at again
    } else {
        // Merged frames can come back to the picture on show: only its time goes on.
        write_corner(first_delay);
    }
    for (delay -= longest_gif_delay; delay > 0; delay -= longest_gif_delay)
        write_corner(static_cast<int>(std::min<long>(delay, longest_gif_delay)));
    // Each frame reaches a reader of standard output as soon as it is complete.
    check(output_->flush());
}

// The top left pixel of the picture on show again, which changes nothing but carries a delay.
void GifRecorder::write_corner(int delay) {
    GifImage corner;
    corner.width = corner.height = 1;
    corner.palette = {shown_->palette[shown_->pixels[0]], Rgb8{0, 0, 0}};
    std::uint8_t pixel = 0;
    corner.data = encoder_.encode(0, 0, 1, 1, corner.palette, {&pixel, 1});
    write_image(corner, delay);
}

void GifRecorder::record(const ScreenView& screen, double seconds) {
    if (!open_) return;
    IndexedImage image = std::move(spare_);
    canvas_of(screen, image);
    const long now = centiseconds(seconds) + delayed_;
    if (!pending_) {
        pending_ = std::move(image);
        pending_mode_ = screen.mode;
        pending_start_ = now;
        return;
    }
    if (looks_the_same(*pending_, image)) {
        recycle(std::move(image));
        return;
    }
    if (now - pending_start_ < 2 && screen.mode != pending_mode_) {
        delayed_ += 2 - (now - pending_start_);
        write_pending(2);
        pending_start_ += 2;
    } else if (now - pending_start_ >= 2) {
        write_pending(now - pending_start_);
        pending_start_ = now;
    }
    // Too soon for a frame of its own, the new picture replaces the pending one.
    std::swap(*pending_, image);
    recycle(std::move(image));
    pending_mode_ = screen.mode;
}

// Keeps the larger storage of a picture no longer needed for the next present's.
void GifRecorder::recycle(IndexedImage&& image) {
    if (image.pixels.capacity() > spare_.pixels.capacity()) spare_ = std::move(image);
}

void GifRecorder::finish(const ScreenView& screen, double seconds) {
    if (!open_ || finished_) return;
    finished_ = true;
    record(screen, seconds);
    // The last picture stays up for one frame of the run's rate after it was shown, or, before
    // a looping GIF starts again, long enough to read.
    const long shown = std::max(centiseconds(seconds) + delayed_, pending_start_);
    const long end = std::max(shown + frame_centiseconds_,
                              plays_ == 1 ? 0 : pending_start_ + looping_final_centiseconds);
    write_pending(end - pending_start_);
    check(writer_->put_trailer());
    check(output_->flush());
    open_ = false;
    if (!file_) return;
    try {
        file_->complete();
    } catch (const NewFileError& failure) {
        throw RecordingError(failure.what());
    }
}

}  // namespace zorblane
