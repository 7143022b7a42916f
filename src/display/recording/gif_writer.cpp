// SPDX-License-Identifier: GPL-2.0-or-later
// giflib's encoder behind an output function that hands its bytes to the sink.
#include "display/recording/gif_writer.h"

#include <gif_lib.h>

#include <array>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace zorblane {

GifWriter::GifWriter(GifSink sink) : sink_(std::move(sink)) {
    int error = 0;
    gif_ = EGifOpen(this, write_out, &error);
    if (!gif_) throw std::bad_alloc();  // giflib's only reason here
    EGifSetGifVersion(gif_, true);
}

GifWriter::~GifWriter() {
    silenced_ = true;  // the trailer EGifCloseFile writes is dropped
    int error = 0;
    EGifCloseFile(gif_, &error);
}

int GifWriter::write_out(GifFileType* gif, const std::uint8_t* bytes, int size) {
    auto* writer = static_cast<GifWriter*>(gif->UserData);
    if (writer->silenced_ || size <= 0) return size;
    // No exception may cross giflib's C: it is kept and thrown once giflib has returned.
    try {
        return writer->sink_(bytes, static_cast<std::size_t>(size)) ? size : 0;
    } catch (...) {
        writer->thrown_ = std::current_exception();
        return 0;
    }
}

bool GifWriter::checked(int result) {
    if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
    if (result != GIF_ERROR) return true;
    if (gif_->Error == E_GIF_ERR_WRITE_FAILED) return false;
    if (gif_->Error == E_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
    const char* reason = GifErrorString(gif_->Error);
    throw std::logic_error(std::string("giflib refused a GIF block: ") +
                           (reason ? reason : "unknown error"));
}

bool GifWriter::put_screen(int width, int height) {
    // 8 bits of colour resolution, background 0.
    return checked(EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr));
}

bool GifWriter::put_loop(int repeats) {
    const GifByteType loop[3] = {1, static_cast<GifByteType>(repeats & 0xFF),
                                 static_cast<GifByteType>(repeats >> 8 & 0xFF)};
    return checked(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE)) &&
           checked(EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0")) &&
           checked(EGifPutExtensionBlock(gif_, 3, loop)) && checked(EGifPutExtensionTrailer(gif_));
}

bool GifWriter::put_control(int delay, std::optional<int> transparent) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = transparent.value_or(NO_TRANSPARENT_COLOR);
    GifByteType bytes[4] = {};
    const auto size = static_cast<int>(EGifGCBToExtension(&control, bytes));
    return checked(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, size, bytes));
}

bool GifWriter::put_image(int left, int top, int width, int height, std::span<const Rgb8> palette,
                          std::span<std::uint8_t> pixels) {
    const std::size_t entries = palette.size();
    if (entries < 2 || entries > 256 || (entries & (entries - 1)) != 0)
        throw std::logic_error("a GIF palette holds 2, 4, ... or 256 colours, not " +
                               std::to_string(entries));
    if (width < 1 || height < 1 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        throw std::logic_error("a GIF image's pixels fill its rectangle");
    std::array<GifColorType, 256> colours{};
    for (std::size_t i = 0; i < entries; ++i)
        colours[i] = {palette[i].red, palette[i].green, palette[i].blue};
    // giflib copies the map it is given.
    ColorMapObject map{};
    map.ColorCount = static_cast<int>(entries);
    map.BitsPerPixel = GifBitSize(map.ColorCount);
    map.Colors = colours.data();
    if (!checked(EGifPutImageDesc(gif_, left, top, width, height, false, &map))) return false;
    // The whole rectangle in one call: giflib counts the pixels, not the rows.
    return checked(EGifPutLine(gif_, pixels.data(), static_cast<int>(pixels.size())));
}

// Written here, as EGifCloseFile writes the trailer without looking at whether it was written.
bool GifWriter::put_trailer() {
    static constexpr std::uint8_t trailer = ';';
    return sink_(&trailer, 1);
}

GifImageEncoder::GifImageEncoder()
    : writer_([this](const std::uint8_t* bytes, std::size_t size) {
          bytes_.insert(bytes_.end(), bytes, bytes + size);
          return true;
      }) {
    // The header and screen are giflib's prerequisites for an image, dropped here; the screen is
    // as large as a GIF can say, so that any image lies on it.
    writer_.put_screen(0xFFFF, 0xFFFF);
}

const std::vector<std::uint8_t>& GifImageEncoder::encode(int left, int top, int width, int height,
                                                         std::span<const Rgb8> palette,
                                                         std::span<std::uint8_t> pixels) {
    bytes_.clear();
    writer_.put_image(left, top, width, height, palette, pixels);
    return bytes_;
}

}  // namespace zorblane
