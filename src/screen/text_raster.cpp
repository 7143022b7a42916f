// SPDX-License-Identifier: GPL-2.0-or-later
// Rendering text cells with the 8 x 16 character set.
#include "screen/text_raster.h"

#include "screen/font.h"
#include "screen/indexed_image.h"

namespace zorblane {

// Draws each cell's glyph into an indexed image whose pixels are the cell's colour numbers, with
// the view's first 16 colours as palette. The view must be of a text mode, since columns and rows
// are divisors and are 0 in graphics modes.
IndexedImage render_text_screen(const ScreenView& screen, CharacterWidth width, BlinkPhase phase) {
    const int dots = static_cast<int>(width);
    IndexedImage image;
    image.width = text_image_width(width);
    image.height = text_image_height;
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
    image.palette.assign(screen.colours.begin(), screen.colours.begin() + 16);
    const int repeat = 80 / screen.columns;  // 1, or 2 with doubled dots
    const int cell_width = dots * repeat;
    // Must not exceed the glyph's 16 rows, because y indexes the glyph directly.
    const int cell_height = text_image_height / screen.rows;
    for (int row = 0; row < screen.rows; ++row) {
        for (int column = 0; column < screen.columns; ++column) {
            const TextCell cell = screen.cell(row, column);
            const Glyph8x16& glyph = glyph_8x16(cell.character);
            // In the dark phase a blinking cell keeps its background and loses only its glyph.
            const bool hidden = cell.blink == Blink::blinking && phase == BlinkPhase::dark;
            const bool line_drawing = cell.character >= 0xC0 && cell.character <= 0xDF;
            for (int y = 0; y < cell_height; ++y) {
                const std::uint8_t bits = hidden ? 0 : glyph[static_cast<std::size_t>(y)];
                auto* out = image.pixels.data() +
                            static_cast<std::size_t>(row * cell_height + y) * image.width +
                            column * cell_width;
                for (int x = 0; x < dots; ++x) {
                    // Dots past the eighth have no bit in the glyph: codes 0xC0 to 0xDF repeat the
                    // last column, so that lines join across cells, and others show background.
                    const int bit = x < 8 ? x : (line_drawing ? 7 : -1);
                    const bool lit = bit >= 0 && ((bits >> (7 - bit)) & 1);
                    for (int i = 0; i < repeat; ++i)
                        *out++ = lit ? cell.foreground : cell.background;
                }
            }
        }
    }
    return image;
}

}  // namespace zorblane
