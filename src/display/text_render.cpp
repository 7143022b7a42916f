// Rendering text cells with the 8 x 16 character set.
#include "display/text_render.h"

#include "screen/font.h"

namespace zorblane {

// Turns a text screen's character cells into a picture of palette indices: each pixel holds its
// attribute's foreground or background number, and the palette taken from the screen gives those
// numbers their colours. Cell sizes come from dividing the fixed picture size by the screen's
// columns and rows, so neither may be zero. Each cell's glyph is written line by line at its own
// offset in the one pixel buffer, so cells do not depend on the order they are drawn in.
IndexedImage render_text_screen(const ScreenView& screen) {
    IndexedImage image;
    image.width = text_image_width;
    image.height = text_image_height;
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
    image.palette = scaled_palette(*screen.palette, 16);
    const int cell_width = text_image_width / screen.columns;  // 9, or 18 with doubled pixels
    const int pixel_width = cell_width / 9;
    // 25 rows give 400 / 25 = 16 lines. With 50 rows only the top 8 lines of each glyph are drawn.
    const int cell_height = text_image_height / screen.rows;
    for (int row = 0; row < screen.rows; ++row) {
        for (int column = 0; column < screen.columns; ++column) {
            const Cell& cell =
                screen.cells[static_cast<std::size_t>(row * screen.columns + column)];
            const Glyph8x16& glyph = glyph_8x16(cell.character);
            const std::uint8_t foreground = cell.attribute & 15;
            // The mask drops the attribute's top bit, which asks for blinking: 0x9F gives
            // background 1 and foreground 15.
            const std::uint8_t background = (cell.attribute >> 4) & 7;
            const bool line_drawing = cell.character >= 0xC0 && cell.character <= 0xDF;
            for (int y = 0; y < cell_height; ++y) {
                const std::uint8_t bits = glyph[static_cast<std::size_t>(y)];
                auto* out = image.pixels.data() +
                            static_cast<std::size_t>(row * cell_height + y) * image.width +
                            column * cell_width;
                for (int x = 0; x < 9; ++x) {
                    // Counts from the glyph's left edge, which is the byte's highest bit. For x =
                    // 8, line drawing repeats column 7 so that horizontal lines join up across
                    // cells.
                    const int bit = x < 8 ? x : (line_drawing ? 7 : -1);
                    const bool lit = bit >= 0 && ((bits >> (7 - bit)) & 1);
                    for (int repeat = 0; repeat < pixel_width; ++repeat) {
                        *out++ = lit ? foreground : background;
                    }
                }
            }
        }
    }
    return image;
}

}  // namespace zorblane
