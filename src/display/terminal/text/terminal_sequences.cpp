// SPDX-License-Identifier: GPL-2.0-or-later
// Control sequences with numbers in them.
#include "display/terminal/text/terminal_sequences.h"

namespace zorblane::sequences {

std::string cursor_to(int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace zorblane::sequences
