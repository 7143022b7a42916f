// Turning a view of the screen into an indexed picture.
#include "display/indexed_image.h"

#include "display/text_render.h"

namespace zorblane {

// Builds an indexed picture from a screen view: text modes go to the text renderer, while graphics
// modes have their pixels copied and their palette widened here.
std::vector<Rgb8> scaled_palette(const Palette& palette, int count) {
    std::vector<Rgb8> colours;
    colours.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Rgb6& colour = palette[static_cast<std::size_t>(i)];
        colours.push_back(
            {scale_6_to_8(colour.red), scale_6_to_8(colour.green), scale_6_to_8(colour.blue)});
    }
    return colours;
}

IndexedImage image_of(const ScreenView& screen) {
    if (is_text_mode(screen.mode)) return render_text_screen(screen);
    IndexedImage image;
    image.width = screen.width;
    image.height = screen.height;
    // A copy, so the picture does not change with the view's pixels.
    image.pixels.assign(screen.pixels.begin(), screen.pixels.end());
    // Every graphics mode but 320x200 gets 16 colours, so its pixels must stay below 16.
    image.palette =
        scaled_palette(*screen.palette, screen.mode == ScreenMode::graphics_320x200 ? 256 : 16);
    return image;
}

}  // namespace zorblane
