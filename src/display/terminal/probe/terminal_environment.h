// SPDX-License-Identifier: GPL-2.0-or-later
// The environment variables that tell of the terminal, read once at start-up, and whether tmux is
// asked where the program's pane is.
#pragma once

#include <optional>
#include <string>

#include "display/terminal/probe/terminfo_colours.h"
#include "display/terminal/tmux/tmux_pane.h"

namespace zorblane {

// Whether tmux, when the program runs inside it, is asked where the pane is: it runs tmux, which
// only a picture needs.
enum class TmuxQuestion { asked, not_asked };

// The environment variables that tell of a terminal, and what TERM's terminfo entry says of
// colours. inside_emacs, nvim and vim_terminal are set by the terminals Emacs, neovim and vim
// run programs in, which keep the outer terminal's variables too. display and window_id are
// DISPLAY and WINDOWID, the X window a terminal says it draws in (inherited by whatever runs in
// a terminal started from its shell, and by a terminal inside a program).
struct TerminalEnvironment {
    std::string term, colorterm, term_program, vte_version, xterm_version, kitty_window_id, tmux,
        sty, konsole_version, inside_emacs, nvim, vim_terminal, display, window_id;
    std::string codeset;  // the locale's character set; empty: UTF-8
    TerminfoColours terminfo;
    // Inside tmux (and not GNU screen inside it): what tmux says of the pane.
    std::optional<TmuxPane> tmux_pane;
    static TerminalEnvironment from_process(TmuxQuestion tmux_question);
};

}  // namespace zorblane
