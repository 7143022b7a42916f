// SPDX-License-Identifier: GPL-2.0-or-later
// Reading the terminal's variables, its terminfo entry's colours and, inside tmux, the pane.
#include "display/terminal/probe/terminal_environment.h"

#include <chrono>
#include <cstdlib>

#include "display/terminal/text/locale_characters.h"

namespace zorblane {
namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

TerminalEnvironment TerminalEnvironment::from_process(TmuxQuestion tmux_question) {
    TerminalEnvironment environment{variable("TERM"),
                                    variable("COLORTERM"),
                                    variable("TERM_PROGRAM"),
                                    variable("VTE_VERSION"),
                                    variable("XTERM_VERSION"),
                                    variable("KITTY_WINDOW_ID"),
                                    variable("TMUX"),
                                    variable("STY"),
                                    variable("KONSOLE_VERSION"),
                                    LocaleCharacters::process_codeset(),
                                    {},
                                    std::nullopt};
    environment.terminfo = terminfo_colours(environment.term);
    // tmux answers in a few milliseconds; GNU screen inside tmux would keep the passthrough.
    if (tmux_question == TmuxQuestion::asked && !environment.tmux.empty() &&
        environment.sty.empty())
        environment.tmux_pane = ask_tmux_pane(tmux_answer_wait);
    return environment;
}

}  // namespace zorblane
