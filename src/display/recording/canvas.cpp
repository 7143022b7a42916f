// SPDX-License-Identifier: GPL-2.0-or-later
// Screens on the shared recording canvas.
#include "display/recording/canvas.h"

#include <algorithm>

#include "screen/text_raster.h"

namespace zorblane {

IndexedImage canvas_of(const ScreenView& screen) {
    IndexedImage image;
    canvas_of(screen, image);
    return image;
}

void canvas_of(const ScreenView& screen, IndexedImage& image) {
    if (is_text_mode(screen.mode)) {
        image = render_text_screen(screen, CharacterWidth::eight_dots);
        return;
    }
    image.width = canvas_width;
    image.height = canvas_height;
    // Every pixel is written below, so a picture of the same size is not cleared first.
    image.pixels.resize(static_cast<std::size_t>(canvas_width) * canvas_height);
    image.palette.assign(screen.colours.begin(), screen.colours.end());
    // The screen's size and pixels in locals: written through a byte pointer, the members could
    // otherwise change under every store, which keeps the loops from being vectorised.
    const int width = screen.width, height = screen.height;
    const std::uint8_t* const pixels = screen.pixels.data();
    std::uint8_t* out = image.pixels.data();
    if (canvas_width == 2 * width && canvas_height == 2 * height) {
        // The 320 x 200 screen: each pixel doubled along its row, each row written twice.
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * width;
            std::uint8_t* doubled = out;
            for (int x = 0; x < width; ++x) {
                *out++ = row[x];
                *out++ = row[x];
            }
            out = std::copy(doubled, out, out);
        }
        return;
    }
    for (int y = 0; y < canvas_height; ++y) {
        const int source_y = y * height / canvas_height;
        const std::uint8_t* row = pixels + static_cast<std::size_t>(source_y) * width;
        for (int x = 0; x < canvas_width; ++x) *out++ = row[x * width / canvas_width];
    }
}

}  // namespace zorblane
