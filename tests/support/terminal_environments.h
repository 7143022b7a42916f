// SPDX-License-Identifier: GPL-2.0-or-later
// Terminal environments for the probe's tests: the variables a terminal sets, and those a
// multiplexer leaves of the terminal outside.
#pragma once

#include <string>
#include <utility>

#include "display/terminal/probe/terminal_environment.h"

namespace zorblane::testing {

inline TerminalEnvironment terminal_environment(std::string term, std::string colorterm = "",
                                                std::string program = "", std::string vte = "",
                                                std::string xterm = "") {
    TerminalEnvironment result;
    result.term = std::move(term);
    result.colorterm = std::move(colorterm);
    result.term_program = std::move(program);
    result.vte_version = std::move(vte);
    result.xterm_version = std::move(xterm);
    return result;
}

// Inside a multiplexer, which keeps the outer terminal's variables (xterm's, here).
inline TerminalEnvironment inside_multiplexer(std::string term, std::string tmux, std::string sty,
                                              TerminfoColours terminfo = {8, false}) {
    TerminalEnvironment result = terminal_environment(std::move(term), "truecolor", "", "", "379");
    result.tmux = std::move(tmux);
    result.sty = std::move(sty);
    result.terminfo = terminfo;
    return result;
}

}  // namespace zorblane::testing
