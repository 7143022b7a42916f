// SPDX-License-Identifier: GPL-2.0-or-later
// Kept apart because <term.h> defines macros with common names (lines, columns).
#include "display/terminal/probe/terminfo_colours.h"

#include <curses.h>
#include <term.h>

namespace zorblane {
namespace {

bool present(const char* text) {
    return text != nullptr && text != reinterpret_cast<char*>(-1);
}

}  // namespace

TerminfoColours terminfo_colours(const std::string& term) {
    TerminfoColours result;
    int error = 0;
    if (term.empty() || setupterm(term.c_str(), -1, &error) != OK) return result;
    result.colours = tigetnum(const_cast<char*>("colors"));
    if (result.colours < 0) result.colours = -1;
    // ncurses lets RGB be a flag, a number or a string; Tc is tmux's flag for the same.
    result.direct =
        tigetflag(const_cast<char*>("RGB")) > 0 || tigetnum(const_cast<char*>("RGB")) > 0 ||
        present(tigetstr(const_cast<char*>("RGB"))) || tigetflag(const_cast<char*>("Tc")) > 0;
    del_curterm(cur_term);
    return result;
}

}  // namespace zorblane
