// A text mode's screen as terminal cells: code page 437 characters as their Unicode equivalents,
// each attribute's foreground and background as colours. Background 0 is left to the terminal's
// own background, so the screen reads well on light and dark terminals alike.
#pragma once

#include <string>

#include "display/terminal/terminal_cells.h"
#include "screen/screen_view.h"

namespace zorblane {

// The top left columns x rows of the text screen (smaller terminals see less).
CellGrid text_cells(const ScreenView& screen, int columns, int rows);

// The rows of a text screen down to the cursor or the last text, in the terminal's colours, as
// plain lines: what stays in the terminal of a screen shown elsewhere (a window that has closed).
std::string text_screen_as_lines(const ScreenView& screen);

}  // namespace zorblane
