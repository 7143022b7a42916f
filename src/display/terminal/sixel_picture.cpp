// Sixels through libsixel.
#include "display/terminal/sixel_picture.h"

#include <sixel.h>

#include <stdexcept>

#include "display/terminal/picture_sampling.h"

namespace zorblane {
namespace {

int append_output(char* data, int size, void* target) {
    static_cast<std::string*>(target)->append(data, static_cast<std::size_t>(size));
    return 0;
}

}  // namespace

std::string encode_sixels(const IndexedImage& image) {
    std::string sixels;
    sixel_output_t* output = nullptr;
    sixel_dither_t* dither = nullptr;
    const int colours = static_cast<int>(image.palette.size());
    if (SIXEL_FAILED(sixel_output_new(&output, append_output, &sixels, nullptr))) {
        throw std::runtime_error("libsixel could not start an output");
    }
    if (SIXEL_FAILED(sixel_dither_new(&dither, colours, nullptr))) {
        sixel_output_unref(output);
        throw std::runtime_error("libsixel could not start a palette");
    }
    std::vector<unsigned char> palette;
    for (const Rgb8& colour : image.palette)
        palette.insert(palette.end(), {colour.red, colour.green, colour.blue});
    sixel_dither_set_palette(dither, palette.data());
    sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    std::vector<unsigned char> pixels(image.pixels.begin(), image.pixels.end());
    const SIXELSTATUS status =
        sixel_encode(pixels.data(), image.width, image.height, 8, dither, output);
    sixel_dither_unref(dither);
    sixel_output_unref(output);
    if (SIXEL_FAILED(status)) throw std::runtime_error("libsixel could not encode the picture");
    return sixels;
}

void SixelPicture::render(const ScreenView& screen, const PictureLayout& layout, std::string& out) {
    if (last_ && same_picture(last_->view(), screen)) return;
    out += "\x1b[" + std::to_string(layout.top + 1) + ";" + std::to_string(layout.left + 1) + "H";
    out += encode_sixels(resample(screen, layout.pixel_width, layout.pixel_height));
    if (!last_) last_.emplace();
    last_->assign(screen);
}

}  // namespace zorblane
