// SPDX-License-Identifier: GPL-2.0-or-later
// A text mode's screen: a grid of cells, each a character code and an attribute byte
// (foreground in bits 0-3, background in bits 4-6, blink in bit 7).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zorblane {

struct Cell {
    std::uint8_t character = 32;
    std::uint8_t attribute = 7;
    friend bool operator==(const Cell&, const Cell&) = default;
};

class TextGrid {
  public:
    TextGrid() = default;
    TextGrid(int columns, int rows);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    std::span<const Cell> cells() const { return cells_; }

    // Rows and columns counted from 1, as the text operations count them.
    const Cell& at(int row, int column) const { return cells_[index(row, column)]; }
    void set(int row, int column, Cell cell) { cells_[index(row, column)] = cell; }

    void fill(Cell cell);
    // Moves rows first_row + 1 .. last_row up one and blanks last_row with the given cell.
    void scroll_up(int first_row, int last_row, Cell blank);

  private:
    std::size_t index(int row, int column) const {
        return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(column - 1);
    }

    int columns_ = 0;
    int rows_ = 0;
    std::vector<Cell> cells_;
};

}  // namespace zorblane
