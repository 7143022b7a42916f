// SPDX-License-Identifier: GPL-2.0-or-later
// A GIF's blocks written by giflib to wherever the caller sends bytes: the header and logical
// screen, the NETSCAPE2.0 loop block, graphics control extensions and images with their own
// palettes, and the trailer. The caller's sink does the writing, so that the program's own output
// (recording_output.h) keeps its checks and says why a write failed; giflib's words for that
// ("Write failed (disk full?)") are never the message. Running out of memory, in giflib or in the
// sink, is std::bad_alloc; any other giflib error is a misuse, std::logic_error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "screen/indexed_image.h"

struct GifFileType;

namespace zorblane {

// Takes giflib's bytes in order; false when they could not be written.
using GifSink = std::function<bool(const std::uint8_t* bytes, std::size_t size)>;

class GifWriter {
  public:
    explicit GifWriter(GifSink sink);
    // Writes nothing more: a GIF left unfinished gets no trailer.
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // Each false when the sink failed, after which nothing more should be written.
    // The header (GIF89a) and a logical screen with no global palette.
    bool put_screen(int width, int height);
    // The loop count players read, the repeats after the first play (0: for ever, at most
    // 65,535); it must come before the first image.
    bool put_loop(int repeats);
    // The next image's delay (at most 65,535 centiseconds) and transparent index, and that it
    // stays on show under the image after it.
    bool put_control(int delay_centiseconds, std::optional<int> transparent);
    // An image of width x height at left, top with its own palette of 2^n entries (2 to 256);
    // each pixel an index into it. giflib may rewrite the pixels it is given, never into
    // other indices.
    bool put_image(int left, int top, int width, int height, std::span<const Rgb8> palette,
                   std::span<std::uint8_t> pixels);
    bool put_trailer();

  private:
    static int write_out(GifFileType* gif, const std::uint8_t* bytes, int size);
    bool checked(int result);

    GifSink sink_;
    GifFileType* gif_ = nullptr;
    bool silenced_ = false;  // once closing
    std::exception_ptr thrown_;
};

// Images encoded by giflib into memory, so that two ways of writing a frame can be weighed
// before either is written. One encoder serves a whole recording.
class GifImageEncoder {
  public:
    GifImageEncoder();

    // The image's block as a GIF holds it: its descriptor, its palette and its LZW data, the
    // block terminator included; valid until the next call. Arguments as GifWriter::put_image.
    const std::vector<std::uint8_t>& encode(int left, int top, int width, int height,
                                            std::span<const Rgb8> palette,
                                            std::span<std::uint8_t> pixels);

  private:
    std::vector<std::uint8_t> bytes_;
    GifWriter writer_;
};

}  // namespace zorblane
