// Sixels of the screen at the layout's size.
#include "display/terminal/sixel_picture.h"

#include "display/terminal/picture_sampling.h"
#include "display/terminal/sixel_encoder.h"

namespace zorblane {

void SixelPicture::render(const ScreenView& screen, const PictureLayout& layout, std::string& out) {
    if (last_ && same_picture(last_->view(), screen)) return;
    out += "\x1b[" + std::to_string(layout.top + 1) + ";" + std::to_string(layout.left + 1) + "H";
    // Enlarging repeats pixels, which the encoder does itself; a picture smaller than the screen
    // is resampled first, so that thin lines survive.
    const bool enlarging =
        layout.pixel_width >= screen.width && layout.pixel_height >= screen.height;
    append_scaled_sixels(
        enlarging ? image_of(screen) : resample(screen, layout.pixel_width, layout.pixel_height),
        layout.pixel_width, layout.pixel_height, out);
    if (!last_) last_.emplace();
    last_->assign(screen);
}

}  // namespace zorblane
