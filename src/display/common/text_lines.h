// SPDX-License-Identifier: GPL-2.0-or-later
// How much of a text screen to write out as lines of text (the plain-lines display, the final
// screen left in the terminal after a window): the rows down to the cursor or to the last one
// that shows something, whichever is further, each up to its last cell that shows something.
#pragma once

#include "screen/screen_view.h"

namespace zorblane {

// A cell shows something when its character is not a blank or its background is not black.
bool shows_something(const TextCell& cell);

// Rows counted from 1: the number of rows to write.
int text_rows_in_use(const ScreenView& screen);
// Columns counted from 1: the number of cells of a row (counted from 0) to write.
int text_columns_in_use(const ScreenView& screen, int row);

}  // namespace zorblane
