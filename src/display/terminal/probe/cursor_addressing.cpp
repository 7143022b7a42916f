// SPDX-License-Identifier: GPL-2.0-or-later
// Kept apart because <term.h> defines macros with common names (lines, columns).
#include "display/terminal/probe/cursor_addressing.h"

#include <curses.h>
#include <term.h>

namespace zorblane {

bool has_cursor_addressing(const std::string& term) {
    if (term.empty() || term == "dumb") return false;
    int error = 0;
    if (setupterm(term.c_str(), -1, &error) != OK) {
        // No terminfo entry: an unknown terminal name is still most likely an ANSI terminal.
        return error == 0;
    }
    const char* move_cursor = tigetstr(const_cast<char*>("cup"));
    const bool addressable = move_cursor != nullptr && move_cursor != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    return addressable;
}

}  // namespace zorblane
