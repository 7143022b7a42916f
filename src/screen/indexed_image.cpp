// SPDX-License-Identifier: GPL-2.0-or-later
// Turning a view of the screen into an indexed picture.
#include "screen/indexed_image.h"

namespace zorblane {

IndexedImage image_of(const ScreenView& screen, CharacterWidth character_width) {
    if (is_text_mode(screen.mode)) return render_text_screen(screen, character_width);
    IndexedImage image;
    image.width = screen.width;
    image.height = screen.height;
    image.pixels.assign(screen.pixels.begin(), screen.pixels.end());
    image.palette.assign(screen.colours.begin(), screen.colours.end());
    return image;
}

}  // namespace zorblane
