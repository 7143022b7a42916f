// Text cells for the terminal.
#include "display/terminal/text_cells.h"

#include <algorithm>

#include "screen/code_page_437.h"

namespace zorblane {

CellGrid text_cells(const ScreenView& screen, int columns, int rows) {
    columns = std::min(columns, screen.columns);
    rows = std::min(rows, screen.rows);
    const std::vector<Rgb8> colours = scaled_palette(*screen.palette, 16);
    CellGrid grid(columns, rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const Cell& cell =
                screen.cells[static_cast<std::size_t>(row * screen.columns + column)];
            TerminalCell& out = grid.at(row, column);
            out.character = cp437_to_unicode(cell.character);
            const int foreground = cell.attribute & 15, background = (cell.attribute >> 4) & 7;
            out.foreground = out.character == U' '
                                 ? TerminalColour::none()
                                 : TerminalColour::of(colours[foreground], foreground);
            out.background = background == 0 ? TerminalColour::none()
                                             : TerminalColour::of(colours[background], background);
        }
    }
    return grid;
}

}  // namespace zorblane
