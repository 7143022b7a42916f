// Screens on the shared recording canvas.
#include "display/recording/canvas.h"

#include "screen/font.h"

namespace zorblane {

IndexedImage canvas_of(const ScreenView& screen) {
    IndexedImage image;
    image.width = canvas_width;
    image.height = canvas_height;
    image.pixels.resize(static_cast<std::size_t>(canvas_width) * canvas_height);
    std::uint8_t* out = image.pixels.data();
    if (is_text_mode(screen.mode)) {
        image.palette = scaled_palette(*screen.palette, 16);
        const int cell_width = canvas_width / screen.columns;  // 8, or 16 with doubled pixels
        const int repeat = cell_width / 8;
        for (int y = 0; y < canvas_height; ++y) {
            const int row = y / 16;
            for (int column = 0; column < screen.columns; ++column) {
                const Cell& cell =
                    screen.cells[static_cast<std::size_t>(row * screen.columns + column)];
                const std::uint8_t bits =
                    glyph_8x16(cell.character)[static_cast<std::size_t>(y % 16)];
                const auto foreground = static_cast<std::uint8_t>(cell.attribute & 15);
                const auto background = static_cast<std::uint8_t>((cell.attribute >> 4) & 7);
                for (int x = 0; x < 8; ++x) {
                    const std::uint8_t pixel = (bits >> (7 - x)) & 1 ? foreground : background;
                    for (int i = 0; i < repeat; ++i) *out++ = pixel;
                }
            }
        }
        return image;
    }
    image.palette =
        scaled_palette(*screen.palette, screen.mode == ScreenMode::graphics_320x200 ? 256 : 16);
    for (int y = 0; y < canvas_height; ++y) {
        const int source_y = y * screen.height / canvas_height;
        const std::uint8_t* row =
            screen.pixels.data() + static_cast<std::size_t>(source_y) * screen.width;
        for (int x = 0; x < canvas_width; ++x) *out++ = row[x * screen.width / canvas_width];
    }
    return image;
}

}  // namespace zorblane
