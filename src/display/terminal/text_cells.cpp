// SPDX-License-Identifier: GPL-2.0-or-later
// A text screen as terminal cells: code page 437 as Unicode, the attributes as colours.
#include "display/terminal/text_cells.h"

#include <algorithm>
#include <optional>

#include "display/common/text_lines.h"
#include "display/terminal/cell_writer.h"
#include "display/terminal/terminal_features.h"
#include "screen/code_page_437.h"

namespace zorblane {

// Translates a text screen into a grid of coloured cells, and writes such a grid out as lines of
// text. text_screen_as_lines asks text_cells for a grid of the screen's own size, so nothing is
// cut, then walks only the rows and columns in use. Colour depth and character set come from the
// process's environment, not from the caller.
CellGrid text_cells(const ScreenView& screen, int columns, int rows, Surroundings surroundings) {
    TerminalCell surrounding;
    if (surroundings == Surroundings::monitor)
        surrounding.background = TerminalColour::of(screen.colours[0], 0);
    CellGrid grid(columns, rows, surrounding);
    const int shown_rows = std::min(
        rows, surroundings == Surroundings::monitor ? screen.rows : text_rows_in_use(screen));
    for (int row = 0; row < shown_rows; ++row) {
        const int shown_columns = std::min(columns, surroundings == Surroundings::monitor
                                                        ? screen.columns
                                                        : text_columns_in_use(screen, row));
        for (int column = 0; column < shown_columns; ++column) {
            const TextCell cell = screen.cell(row, column);
            TerminalCell& out = grid.at(row, column);
            out.character = cp437_to_unicode(cell.character);
            // The foreground of a blank is invisible; leaving it unset makes blanks on the same
            // background equal.
            out.foreground =
                out.character == U' '
                    ? TerminalColour::none()
                    : TerminalColour::of(screen.colours[cell.foreground], cell.foreground);
            out.background = TerminalColour::of(screen.colours[cell.background], cell.background);
        }
    }
    return grid;
}

std::string text_screen_as_lines(const ScreenView& screen) {
    const TerminalEnvironment environment = TerminalEnvironment::from_process();
    // The first argument is left empty, so the environment is all this call supplies to choose the
    // features from.
    const TerminalFeatures features = features_from({}, environment);
    const ColourDepth depth = features.colours;
    const LocaleCharacters characters(features.utf8 ? "UTF-8" : environment.codeset);
    const CellGrid cells = text_cells(screen, screen.columns, screen.rows, Surroundings::terminal);
    std::string out;
    const int rows = text_rows_in_use(screen);
    for (int row = 0; row < rows; ++row) {
        const int columns = text_columns_in_use(screen, row);
        std::optional<TerminalCell> set;  // the colours last set on this line
        for (int column = 0; column < columns; ++column) {
            const TerminalCell& cell = cells.at(row, column);
            const bool foreground_matters = cell.character != U' ';
            // Colours are sent only when they change, and a blank's foreground does not count as a
            // change: two grey words on black with a blank between them take one sequence.
            if (!set || !(set->background == cell.background) ||
                (foreground_matters && !(set->foreground == cell.foreground))) {
                out += "\x1b[" + colour_parameters(cell.foreground, depth, false) + ";" +
                       colour_parameters(cell.background, depth, true) + "m";
                set = cell;
            }
            characters.append(cell.character, out);
        }
        // The reset comes before the newline, so the background does not run on into the next
        // line. A row that set no colours is just a newline.
        out += set ? "\x1b[0m\n" : "\n";
    }
    return out;
}

}  // namespace zorblane
