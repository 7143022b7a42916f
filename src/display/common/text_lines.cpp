// SPDX-License-Identifier: GPL-2.0-or-later
// The extent of a text screen in lines.
#include "display/common/text_lines.h"

#include <algorithm>

#include "screen/code_page_437.h"

namespace zorblane {

// Measures a text screen from single cells up: rows are judged by their columns, and columns by
// this test.
bool shows_something(const TextCell& cell) {
    return cp437_to_unicode(cell.character) != U' ' || cell.background != 0;
}

// Gaps count too: a row showing something only in cells 0 and 5 gives 6.
int text_columns_in_use(const ScreenView& screen, int row) {
    int columns = 0;
    for (int column = 0; column < screen.columns; ++column) {
        if (shows_something(screen.cell(row, column))) columns = column + 1;
    }
    return columns;
}

int text_rows_in_use(const ScreenView& screen) {
    // With cursor_row 5 the count starts at 4, and only rows from index 4 on are examined.
    int rows = std::clamp(screen.cursor_row - 1, 0, screen.rows);
    for (int row = rows; row < screen.rows; ++row) {
        if (text_columns_in_use(screen, row) > 0) rows = row + 1;
    }
    return rows;
}

}  // namespace zorblane
