// SPDX-License-Identifier: GPL-2.0-or-later
// GIF writing: the file's blocks laid out here, each image's pixels by recording/gif_frame.h.
#include "display/recording/gif_recorder.h"

#include <algorithm>
#include <cmath>

#include "display/recording/canvas.h"

namespace zorblane {
namespace {

void put_word(std::vector<std::uint8_t>& bytes, int value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
}

// "Do not dispose": the next image is drawn over this one, which the frames rely on.
constexpr std::uint8_t kept_for_the_next = 1 << 2;

}  // namespace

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
    open_ = true;
    // The header and the logical screen: no global palette, as every image brings its own.
    std::vector<std::uint8_t> start = {'G', 'I', 'F', '8', '9', 'a'};
    put_word(start, canvas_width);
    put_word(start, canvas_height);
    start.insert(start.end(), {0x70, 0, 0});  // 8 bits of colour resolution, background 0
    write(start);
    if (plays != 1) write_loop_block(plays);
}

GifRecorder::~GifRecorder() = default;  // a GIF never finished leaves no file: file_ removes it

void GifRecorder::write(const std::vector<std::uint8_t>& bytes) {
    if (!output_->write(bytes.data(), bytes.size())) fail();
}

void GifRecorder::fail() {
    open_ = false;
    const bool removed = file_.has_value();
    file_.reset();
    throw RecordingError("cannot write " + name_ + ": " + output_->failure() +
                         (removed ? "; the file was removed" : ""));
}

// The application extension browsers and viewers read the loop count from; it must come before
// the first image. The count is the repeats after the first play, 0 for ever.
void GifRecorder::write_loop_block(int plays) {
    const int repeats = plays == 0 ? 0 : std::min(plays - 1, 0xFFFF);
    std::vector<std::uint8_t> block = {0x21, 0xFF, 11};
    for (const char letter : std::string_view("NETSCAPE2.0"))
        block.push_back(static_cast<std::uint8_t>(letter));
    block.insert(block.end(), {3, 1});
    put_word(block, repeats);
    block.push_back(0);
    write(block);
}

// A graphics control extension (the delay, the disposal, the transparent index), the image
// descriptor with its local palette, and the pixels.
void GifRecorder::write_image(const GifImage& image, int delay) {
    std::vector<std::uint8_t> bytes = {
        0x21, 0xF9, 4, static_cast<std::uint8_t>(kept_for_the_next | (image.transparent ? 1 : 0))};
    put_word(bytes, delay);
    bytes.push_back(static_cast<std::uint8_t>(image.transparent.value_or(0)));
    bytes.push_back(0);
    bytes.push_back(0x2C);
    put_word(bytes, image.left);
    put_word(bytes, image.top);
    put_word(bytes, image.width);
    put_word(bytes, image.height);
    int bits = 1;
    while ((std::size_t{1} << bits) < image.palette.size()) ++bits;
    bytes.push_back(static_cast<std::uint8_t>(0x80 | (bits - 1)));
    for (const Rgb8& colour : image.palette)
        bytes.insert(bytes.end(), {colour.red, colour.green, colour.blue});
    write(bytes);
    write(image.data);
}

void GifRecorder::write_pending(long delay) {
    const int first_delay = static_cast<int>(std::min<long>(delay, longest_gif_delay));
    if (std::optional<GifImage> image = gif_image(shown_ ? &*shown_ : nullptr, *pending_, lzw_)) {
        write_image(*image, first_delay);
        shown_ = std::move(*pending_);  // replaced before it is looked at again
    } else {
        // Merged frames can come back to the picture on show: only its time goes on.
        write_corner(first_delay);
    }
    for (delay -= longest_gif_delay; delay > 0; delay -= longest_gif_delay)
        write_corner(static_cast<int>(std::min<long>(delay, longest_gif_delay)));
    // Each frame reaches a reader of standard output as soon as it is complete.
    if (!output_->flush()) fail();
}

// The top left pixel of the picture on show again, which changes nothing but carries a delay.
void GifRecorder::write_corner(int delay) {
    GifImage corner;
    corner.width = corner.height = 1;
    corner.palette = {shown_->palette[shown_->pixels[0]], Rgb8{0, 0, 0}};
    const std::uint16_t pixel = 0;
    corner.data = lzw_.encode({&pixel, 1}, 2);
    write_image(corner, delay);
}

void GifRecorder::record(const ScreenView& screen, double seconds) {
    if (!open_) return;
    IndexedImage image = canvas_of(screen);
    const long now = centiseconds(seconds) + delayed_;
    if (!pending_) {
        pending_ = std::move(image);
        pending_mode_ = screen.mode;
        pending_start_ = now;
        return;
    }
    if (looks_the_same(*pending_, image)) return;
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
    if (!open_ || finished_) return;
    finished_ = true;
    record(screen, seconds);
    // The last picture stays up for one frame of the run's rate after it was shown, or, before
    // a looping GIF starts again, long enough to read.
    const long shown = std::max(centiseconds(seconds) + delayed_, pending_start_);
    const long end = std::max(shown + frame_centiseconds_,
                              plays_ == 1 ? 0 : pending_start_ + looping_final_centiseconds);
    write_pending(end - pending_start_);
    write({0x3B});
    if (!output_->flush()) fail();
    open_ = false;
    if (!file_) return;
    try {
        file_->complete();
    } catch (const NewFileError& failure) {
        throw RecordingError(failure.what());
    }
}

}  // namespace zorblane
