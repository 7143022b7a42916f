// SPDX-License-Identifier: GPL-2.0-or-later
// The text modes on the terminal's normal screen: the user's lines scrolled into the scrollback
// once, then each frame only the cells that changed, and at the end the text left for the shell,
// wrapped by the terminal itself where it is narrower than the screen.
#pragma once

#include <string>

#include "display/terminal/text/cell_writer.h"
#include "display/terminal/text/locale_characters.h"
#include "display/terminal/text/terminal_cells.h"
#include "screen/display.h"
#include "screen/screen_view.h"

namespace zorblane {

// Where the terminal's cursor stood when the program started, counted from 1; 0 when it did not
// say. The lines above it are the user's.
struct StartCursor {
    int row = 0, column = 0;
};

class TextScreen {
  public:
    // characters must outlive the text screen.
    TextScreen(ColourDepth colours, const LocaleCharacters& characters, StartCursor cursor = {})
        : colours_(colours),
          characters_(&characters),
          cursor_(cursor),
          writer_(colours, &characters) {}

    // Something else has been on the terminal (the picture's screen, a resize, the shell during
    // a stop): the next present writes every cell.
    void invalidate() { shown_ = false; }
    // Appends what brings a terminal of columns x rows up to date with the text screen.
    void present(const ScreenView& screen, Presentation presentation, int columns, int rows,
                 std::string& out);

  private:
    void keep_user_lines(int rows, std::string& out);
    void present_final_text_wrapped(const ScreenView& screen, int columns, int rows,
                                    std::string& out);

    ColourDepth colours_;
    const LocaleCharacters* characters_;
    StartCursor cursor_;
    CellWriter writer_;
    bool shown_ = false;       // the normal screen shows the text mode as last written
    bool lines_kept_ = false;  // the user's lines have been scrolled into the scrollback
};

}  // namespace zorblane
