// SPDX-License-Identifier: GPL-2.0-or-later
// Text screens written on the normal screen.
#include "display/terminal/text/text_screen.h"

#include <algorithm>

#include "display/common/text_lines.h"
#include "display/terminal/text/terminal_sequences.h"
#include "display/terminal/text/text_cells.h"

namespace zorblane {

using namespace sequences;

void TextScreen::present(const ScreenView& screen, Presentation presentation, int columns, int rows,
                         std::string& out) {
    if (!shown_) {
        // No clear: VTE and tmux keep a cleared screen in the scrollback, rxvt-unicode loses it.
        // The user's lines are scrolled up into the scrollback once, then every cell is written.
        if (!lines_kept_) keep_user_lines(rows, out);
        writer_.invalidate(CellWriter::Screen::unknown);
        shown_ = true;
    }
    if (presentation == Presentation::final_screen && columns < screen.columns) {
        present_final_text_wrapped(screen, columns, rows, out);
        return;
    }
    const Surroundings surroundings =
        presentation == Presentation::final_screen ? Surroundings::terminal : Surroundings::monitor;
    const std::size_t unchanged = out.size();
    const TextLayout layout = lay_out_text(screen, columns, rows, surroundings);
    writer_.write(layout.cells, 0, 0, columns, out);
    // The next text goes where the program's cursor stands: the shell's prompt at the end, and
    // whatever follows a signal never after the bottom right cell the black screen ends in,
    // which would scroll the screen.
    const int row = layout.cursor_row;
    const int column = layout.cursor_column;
    if (presentation == Presentation::final_screen) {
        out += reset_colours;
        out += cursor_to(row, column);
        writer_.forget_cursor_and_colours();
    } else if (out.size() != unchanged) {
        writer_.move_to(row, column, out);
    }
}

// The text left behind on a terminal narrower than the screen, written as runs the terminal wraps
// itself, so that it stays whole and rejoins when the terminal is widened (VTE, kitty, Konsole,
// foot); the rest of the terminal is erased to its own colours, row by row, never cleared.
void TextScreen::present_final_text_wrapped(const ScreenView& screen, int columns, int rows,
                                            std::string& out) {
    out += reset_colours;
    out += cursor_home;
    const int text_rows = text_rows_in_use(screen);  // down to the cursor
    int lines = 0;                                   // terminal rows taken by the text so far
    int cursor_line = -1;
    for (int row = 0; row < text_rows; ++row) {
        if (row > 0) out += "\r\n";
        if (row == screen.cursor_row - 1) cursor_line = lines;
        const int width = text_columns_in_use(screen, row);
        append_text_row(screen, row, colours_, *characters_, out);
        // Erasing at the end of a full row would take its last character (the wrap is pending).
        if (width % columns != 0 || width == 0) out += erase_to_line_end;
        lines += std::max(1, (width + columns - 1) / columns);
    }
    for (int row = lines; row < rows; ++row) {
        out += cursor_to(row, 0);
        out += erase_to_line_end;
    }
    if (cursor_line < 0) cursor_line = lines;
    out += cursor_to(std::min(cursor_line, rows - 1), 0);
    writer_.invalidate();
}

// The lines above the cursor (and its own, if anything stands left of it) scroll up into the
// scrollback, through line feeds on the bottom row; where the terminal did not say where its
// cursor was, the whole screen does.
void TextScreen::keep_user_lines(int rows, std::string& out) {
    lines_kept_ = true;
    int lines = rows;
    if (cursor_.row > 0) lines = std::min(rows, cursor_.row - (cursor_.column == 1 ? 1 : 0));
    if (lines <= 0) return;
    out += reset_colours;
    out += cursor_to(rows - 1, 0) + std::string(static_cast<std::size_t>(lines), '\n');
}

}  // namespace zorblane
