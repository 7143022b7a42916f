// SPDX-License-Identifier: GPL-2.0-or-later
// Brings a rectangle of the terminal up to date with a cell grid, writing only the cells that
// changed since the last call, with relative cursor moves and each colour code only when the
// colour changes.
#pragma once

#include <string>

#include "display/terminal/text/locale_characters.h"
#include "display/terminal/text/terminal_cells.h"

namespace zorblane {

class CellWriter {
  public:
    // Characters go out as UTF-8 unless characters (which must outlive the writer) says otherwise.
    explicit CellWriter(ColourDepth depth, const LocaleCharacters* characters = nullptr)
        : depth_(depth), characters_(characters) {}

    // Appends to out what turns the last grid written into next, placed with its top left cell
    // at (top, left), counted from 0, on a screen screen_columns wide. The grid's size or place
    // may change; then everything is written.
    void write(CellGrid next, int top, int left, int screen_columns, std::string& out);
    // What the terminal shows after something else wrote to it.
    enum class Screen {
        unknown,  // anything: next time every cell is written
        cleared,  // blanks in the terminal's own colours: only the other cells are written
    };
    // Forget what the terminal shows; cursor and colours are set afresh too.
    void invalidate(Screen screen = Screen::unknown);
    // After anything else moved the cursor or set colours.
    void forget_cursor_and_colours();
    // Appends the cheapest move of the cursor to (row, column), counted from 0.
    void move_to(int row, int column, std::string& out);

  private:
    void set_colours(const TerminalCell& cell, std::string& out);

    ColourDepth depth_;
    const LocaleCharacters* characters_;
    CellGrid last_;
    bool valid_ = false;
    bool cleared_ = false;
    int top_ = -1, left_ = -1;
    int cursor_row_ = -1, cursor_column_ = -1;  // -1: unknown
    bool colours_known_ = false;
    TerminalColour foreground_, background_;
    // Whether reverse video is on (at 8 colours only). Nothing else turns it on, so it is known
    // even when the colours are not.
    bool reversed_ = false;
};

// The SGR parameters for a colour at a depth, e.g. "38;2;255;85;85" or "94".
std::string colour_parameters(const TerminalColour& colour, ColourDepth depth, bool background);

}  // namespace zorblane
