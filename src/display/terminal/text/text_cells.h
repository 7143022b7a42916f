// SPDX-License-Identifier: GPL-2.0-or-later
// A text mode's screen as terminal cells: code page 437 characters as their Unicode equivalents,
// each attribute's foreground and background as colours, black included: the VGA's colours were
// made for its black screen and are unreadable on a light one (light grey, yellow on white).
#pragma once

#include <string>

#include "display/terminal/text/locale_characters.h"
#include "display/terminal/text/terminal_cells.h"
#include "screen/screen_view.h"

namespace zorblane {

// What the terminal shows around the demo's text.
enum class Surroundings {
    monitor,   // while the demo runs: black everywhere, as on the VGA's screen
    terminal,  // what stays behind: the text in use as the demo left it, the rest the terminal's
};

// A grid of columns x rows, the terminal's size, with the text screen at its top left (smaller
// terminals see less of it).
CellGrid text_cells(const ScreenView& screen, int columns, int rows, Surroundings surroundings);

// The text screen laid out on a terminal of columns x rows, and where its cursor shows, counted
// from 0. A terminal as large as the screen or larger shows it as it is; a narrower one shows
// each row without the indent all rows share, wrapped at its width rather than cut, and a
// shorter one the last rows down to the cursor, leaving out blank rows at the top first.
struct TextLayout {
    CellGrid cells;
    int cursor_row = 0, cursor_column = 0;
    int lines = 0;  // how many rows of the grid the text takes, blank ones among them
};
TextLayout lay_out_text(const ScreenView& screen, int columns, int rows, Surroundings surroundings);

// A row of a text screen up to its last text, in its colours (reset after), as one run of
// characters for the terminal to wrap.
void append_text_row(const ScreenView& screen, int row, ColourDepth depth,
                     const LocaleCharacters& characters, std::string& out);

// The rows of a text screen down to the cursor or the last text, each up to its last text, as
// plain lines: what stays in the terminal of a screen shown elsewhere (a window that has closed).
// depth and characters: what the terminal is taken to show.
std::string text_screen_as_lines(const ScreenView& screen, ColourDepth depth,
                                 const LocaleCharacters& characters);

}  // namespace zorblane
