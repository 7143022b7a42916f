// SPDX-License-Identifier: GPL-2.0-or-later
// A text mode's grid of cells.
#include "screen/text_grid.h"

#include <algorithm>

namespace zorblane {

// Sizes the grid once, with default cells; filling and scrolling then overwrite cells in place.
TextGrid::TextGrid(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns) * rows) {}

void TextGrid::fill(Cell cell) {
    std::fill(cells_.begin(), cells_.end(), cell);
}

void TextGrid::scroll_up(int first_row, int last_row, Cell blank) {
    auto begin = cells_.begin() + static_cast<std::ptrdiff_t>(index(first_row, 1));
    auto end = cells_.begin() + static_cast<std::ptrdiff_t>(index(last_row + 1, 1));
    // Copying forwards is right for this overlap, as the destination lies before the source; a
    // one-row region copies nothing.
    std::copy(begin + columns_, end, begin);
    std::fill(end - columns_, end, blank);
}

}  // namespace zorblane
