// SPDX-License-Identifier: GPL-2.0-or-later
// Screens on the shared recording canvas.
#include "display/recording/canvas.h"

#include <algorithm>

#include "screen/text_raster.h"

namespace zorblane {

// Text screens are drawn by render_text_screen; graphics pixels are copied as palette indices, so
// colours are never blended and the palette carries over unchanged.
IndexedImage canvas_of(const ScreenView& screen) {
    if (is_text_mode(screen.mode)) return render_text_screen(screen, CharacterWidth::eight_dots);
    IndexedImage image;
    image.width = canvas_width;
    image.height = canvas_height;
    image.pixels.resize(static_cast<std::size_t>(canvas_width) * canvas_height);
    image.palette.assign(screen.colours.begin(), screen.colours.end());
    std::uint8_t* out = image.pixels.data();
    if (canvas_width == 2 * screen.width && canvas_height == 2 * screen.height) {
        // The 320 x 200 screen: each pixel doubled along its row, each row written twice.
        for (int y = 0; y < screen.height; ++y) {
            const std::uint8_t* row =
                screen.pixels.data() + static_cast<std::size_t>(y) * screen.width;
            std::uint8_t* doubled = out;
            for (int x = 0; x < screen.width; ++x) {
                *out++ = row[x];
                *out++ = row[x];
            }
            // The source range ends where the copy begins, so the two do not overlap, and the
            // returned end is where the next screen row starts.
            out = std::copy(doubled, out, out);
        }
        return image;
    }
    for (int y = 0; y < canvas_height; ++y) {
        // Integer division rounds down: with 480 rows, y = 4 reads row 4 and y = 5 reads row 6, so
        // one row in six is dropped and source_y stays below screen.height.
        const int source_y = y * screen.height / canvas_height;
        const std::uint8_t* row =
            screen.pixels.data() + static_cast<std::size_t>(source_y) * screen.width;
        for (int x = 0; x < canvas_width; ++x) *out++ = row[x * screen.width / canvas_width];
    }
    return image;
}

}  // namespace zorblane
