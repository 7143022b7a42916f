// SPDX-License-Identifier: GPL-2.0-or-later
// A grid of terminal character cells, each a Unicode character with a foreground and background
// colour, and the colour depths a terminal may have.
#pragma once

#include <cstdint>
#include <vector>

#include "screen/indexed_image.h"

namespace zorblane {

// ansi8: the eight ANSI colours, the bright ones as bold (SGR 1 with 30-37) and a bright blank
// as a bold foreground in reverse video, for terminfo that has 8 colours and so no SGR 90-97,
// and for Emacs's term, whose own bright colours are all but its dark ones.
enum class ColourDepth { ansi8, ansi16, indexed256, direct };

struct TerminalColour {
    bool terminal_default = true;  // the terminal's own foreground or background
    Rgb8 rgb;
    std::int8_t vga_index = -1;  // 0-15 when the colour is one of the 16 text colours

    static TerminalColour none() { return {}; }
    static TerminalColour of(Rgb8 rgb, int vga_index = -1) {
        return {false, rgb, static_cast<std::int8_t>(vga_index)};
    }
    friend bool operator==(const TerminalColour&, const TerminalColour&) = default;
};

struct TerminalCell {
    char32_t character = U' ';
    TerminalColour foreground, background;
    friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

class CellGrid {
  public:
    CellGrid() = default;
    CellGrid(int columns, int rows, const TerminalCell& fill = {})
        : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns) * rows, fill) {}

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // Counted from 0.
    TerminalCell& at(int row, int column) {
        return cells_[static_cast<std::size_t>(row * columns_ + column)];
    }
    const TerminalCell& at(int row, int column) const {
        return cells_[static_cast<std::size_t>(row * columns_ + column)];
    }
    friend bool operator==(const CellGrid&, const CellGrid&) = default;

  private:
    int columns_ = 0, rows_ = 0;
    std::vector<TerminalCell> cells_;
};

}  // namespace zorblane
