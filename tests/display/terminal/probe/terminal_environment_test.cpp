// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal's environment: the variables read from the process as they are set there, and
// which of them, or which TERM, say a multiplexer stands between the program and the terminal.
#include "display/terminal/probe/terminal_environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace zorblane {
namespace {

TEST(TerminalEnvironment, ReadsTheTerminalsVariablesFromTheProcess) {
    const struct {
        const char* variable;
        const char* value;
        std::string TerminalEnvironment::*field;
    } variables[] = {
        {"TERM", "xterm-kitty", &TerminalEnvironment::term},
        {"COLORTERM", "truecolor", &TerminalEnvironment::colorterm},
        {"TERM_PROGRAM", "WezTerm", &TerminalEnvironment::term_program},
        {"VTE_VERSION", "7600", &TerminalEnvironment::vte_version},
        {"XTERM_VERSION", "XTerm(379)", &TerminalEnvironment::xterm_version},
        {"KITTY_WINDOW_ID", "1", &TerminalEnvironment::kitty_window_id},
        {"TMUX", "/tmp/tmux-0/default,99,0", &TerminalEnvironment::tmux},
        {"STY", "1.pts-0.host", &TerminalEnvironment::sty},
        {"KONSOLE_VERSION", "221203", &TerminalEnvironment::konsole_version},
        {"INSIDE_EMACS", "28.2,term:0.96", &TerminalEnvironment::inside_emacs},
        {"NVIM", "/tmp/nvimhJM1kZ/0", &TerminalEnvironment::nvim},
        {"VIM_TERMINAL", "900", &TerminalEnvironment::vim_terminal},
    };
    for (const auto& set : variables) setenv(set.variable, set.value, 1);
    const TerminalEnvironment environment = TerminalEnvironment::from_process(TmuxQuestion::asked);
    for (const auto& set : variables) {
        EXPECT_EQ(environment.*set.field, set.value) << set.variable;
        unsetenv(set.variable);
    }
    EXPECT_FALSE(environment.tmux_pane) << "GNU screen inside tmux: tmux is not asked";
    EXPECT_EQ(TerminalEnvironment::from_process(TmuxQuestion::not_asked).term, "");
}

}  // namespace
}  // namespace zorblane
