// SPDX-License-Identifier: GPL-2.0-or-later
// A text screen as terminal cells: code page 437 as Unicode, the attributes as colours.
#include "display/terminal/text/text_cells.h"

#include <algorithm>
#include <optional>

#include "display/common/text_lines.h"
#include "display/terminal/text/cell_writer.h"
#include "display/terminal/text/terminal_sequences.h"
#include "screen/code_page_437.h"

namespace zorblane {

// Turns a text screen into coloured terminal output in two forms. The grid form starts with
// text_cells, which translates the screen cell by cell; lay_out_text uses that grid as it is when
// the terminal is at least as large as the screen, and otherwise copies pieces of it into wrapped
// lines and works out where the cursor lands. The string form, append_text_row and
// text_screen_as_lines, reads the screen directly and writes characters with colour sequences,
// leaving any wrapping to the terminal.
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
            // A blank shows no foreground, so it gets none: two blanks on the same background then
            // compare equal whatever their attributes were.
            out.foreground =
                out.character == U' '
                    ? TerminalColour::none()
                    : TerminalColour::of(screen.colours[cell.foreground], cell.foreground);
            out.background = TerminalColour::of(screen.colours[cell.background], cell.background);
        }
    }
    return grid;
}

TextLayout lay_out_text(const ScreenView& screen, int columns, int rows,
                        Surroundings surroundings) {
    TextLayout layout;
    // The screen counts its cursor from 1; a 0 is taken as the first row or column.
    const int cursor_row = std::max(screen.cursor_row, 1) - 1;
    const int cursor_column = std::max(screen.cursor_column, 1) - 1;
    if (columns >= screen.columns && rows >= screen.rows) {
        layout.cells = text_cells(screen, columns, rows, surroundings);
        layout.cursor_row = std::min(cursor_row, rows - 1);
        layout.cursor_column = std::min(cursor_column, columns - 1);
        layout.lines = std::max(text_rows_in_use(screen), layout.cursor_row + 1);
        return layout;
    }
    // The rows down to the cursor, each down to its last text (and the cursor on its row).
    const CellGrid whole = text_cells(screen, screen.columns, screen.rows, surroundings);
    const int used_rows = std::min(screen.rows, std::max(text_rows_in_use(screen), cursor_row + 1));
    std::vector<int> widths(static_cast<std::size_t>(used_rows));
    // Starts at the full width, meaning no row with text seen yet, and shrinks to the smallest
    // indent found. On a terminal that is only too short it stays 0 and nothing is stripped.
    int indent = columns < screen.columns ? screen.columns : 0;
    for (int row = 0; row < used_rows; ++row) {
        int& width = widths[static_cast<std::size_t>(row)];
        width = text_columns_in_use(screen, row);
        if (width > 0 && indent > 0) {
            int blanks = 0;
            while (blanks < width && !shows_something(screen.cell(row, blanks))) ++blanks;
            indent = std::min(indent, blanks);
        }
        // Widened only after the indent is measured, so a cursor standing left of the text does
        // not reduce the indent. The cursor's row also stops counting as blank below.
        if (row == cursor_row) width = std::max(width, cursor_column + 1);
    }
    // No row had text to limit it; left at full width it would swallow the blanks up to the
    // cursor.
    if (indent == screen.columns) indent = 0;
    // Each row as lines of the terminal's width, broken after a blank where one is in reach
    // (a word longer than the width is cut): the columns [first, end) of a row each.
    struct Line {
        int row, first, end;
    };
    std::vector<Line> lines;
    int cursor_line = 0, cursor_at = 0;
    for (int row = 0; row < used_rows; ++row) {
        const int width = widths[static_cast<std::size_t>(row)];
        const std::size_t row_start = lines.size();
        int from = std::min(indent, width);
        // Runs at least once, so a blank row, or one that ends within the shared indent, still
        // takes one empty line.
        do {
            int end = std::min(from + columns, width);
            int next = end;
            if (end < width) {
                // The last blank after the line's first word; the next line starts after it.
                int text = from;
                while (text < end && screen.cell(row, text).character == ' ') ++text;
                // The search starts at end itself, which is below width, so a word that exactly
                // fills the line stays whole. With 10 columns, "hello world again" has blanks at 5
                // and 11 and becomes [0, 5), [6, 11) and [12, 17); the blanks broken at belong to
                // no line.
                int blank = end;
                while (blank > text && screen.cell(row, blank).character != ' ') --blank;
                // With no blank after the first word the cut stays at end, so next is always past
                // from and the loop advances.
                if (blank > text) {
                    end = blank;
                    next = blank + 1;
                }
            }
            lines.push_back({row, from, end});
            from = next;
        } while (from < width);
        if (row == cursor_row) {
            // The last line of the row that starts at or before the cursor. A cursor on a dropped
            // blank falls at the end of the line before it, and the clamp holds it inside the
            // terminal, also when it stood in the stripped indent.
            std::size_t at = row_start;
            while (at + 1 < lines.size() && cursor_column >= lines[at + 1].first) ++at;
            cursor_line = static_cast<int>(at);
            cursor_at = std::clamp(cursor_column - lines[at].first, 0, columns - 1);
        }
    }
    // Too many for the terminal: blank rows at the top go first, then the top rows.
    auto blank = [&](const Line& line) { return widths[static_cast<std::size_t>(line.row)] == 0; };
    std::size_t first = 0;
    while (lines.size() - first > static_cast<std::size_t>(rows) && first < lines.size() &&
           static_cast<int>(first) < cursor_line && blank(lines[first]))
        ++first;
    if (lines.size() - first > static_cast<std::size_t>(rows))
        first = std::min(lines.size() - static_cast<std::size_t>(rows),
                         static_cast<std::size_t>(cursor_line));
    TerminalCell surrounding;
    if (surroundings == Surroundings::monitor)
        surrounding.background = TerminalColour::of(screen.colours[0], 0);
    layout.cells = CellGrid(columns, rows, surrounding);
    const std::size_t shown = std::min(lines.size() - first, static_cast<std::size_t>(rows));
    for (std::size_t at = 0; at < shown; ++at) {
        const Line& line = lines[first + at];
        // A line is at most columns wide, so its cells fit the grid row; the rest of the row keeps
        // the surrounding colour.
        for (int column = line.first; column < line.end; ++column)
            layout.cells.at(static_cast<int>(at), column - line.first) = whole.at(line.row, column);
    }
    layout.cursor_row = std::max(0, std::min(cursor_line - static_cast<int>(first), rows - 1));
    layout.cursor_column = cursor_at;
    layout.lines = static_cast<int>(shown);
    return layout;
}

void append_text_row(const ScreenView& screen, int row, ColourDepth depth,
                     const LocaleCharacters& characters, std::string& out) {
    const int columns = text_columns_in_use(screen, row);
    std::optional<TerminalCell> set;  // the colours last set on this line
    for (int column = 0; column < columns; ++column) {
        const TextCell text = screen.cell(row, column);
        TerminalCell cell;
        cell.character = cp437_to_unicode(text.character);
        if (cell.character != U' ')
            cell.foreground = TerminalColour::of(screen.colours[text.foreground], text.foreground);
        cell.background = TerminalColour::of(screen.colours[text.background], text.background);
        const bool foreground_matters = cell.character != U' ';
        // A blank needs only the right background, so a blank between two words of the same
        // colours sends nothing. When a blank does change the background, set records its default
        // foreground and the next character sends its own colours.
        if (!set || !(set->background == cell.background) ||
            (foreground_matters && !(set->foreground == cell.foreground))) {
            out += "\x1b[" + colour_parameters(cell.foreground, depth, false) + ";" +
                   colour_parameters(cell.background, depth, true) + "m";
            set = cell;
        }
        characters.append(cell.character, out);
    }
    // Resetting before the caller ends or erases the line keeps the row's background from
    // spreading beyond its text. A row without text set no colours and adds nothing.
    if (set) out += sequences::reset_colours;
}

std::string text_screen_as_lines(const ScreenView& screen, ColourDepth depth,
                                 const LocaleCharacters& characters) {
    std::string out;
    const int rows = text_rows_in_use(screen);
    for (int row = 0; row < rows; ++row) {
        append_text_row(screen, row, depth, characters, out);
        out += '\n';
    }
    return out;
}

}  // namespace zorblane
