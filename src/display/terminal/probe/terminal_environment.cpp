// SPDX-License-Identifier: GPL-2.0-or-later
// Reading the terminal's variables, its terminfo entry's colours and, inside tmux, the pane.
#include "display/terminal/probe/terminal_environment.h"

#include <chrono>

#include "display/common/environment_variable.h"
#include "display/terminal/text/locale_characters.h"

namespace zorblane {

// Takes the variables and the locale's character set first, then fills in the two members that
// depend on them: the colours looked up by TERM, and the pane, asked for only when the caller
// wants it and the variables show tmux without GNU screen.
TerminalEnvironment TerminalEnvironment::from_process(TmuxQuestion tmux_question) {
    // Values go to members by position, in the order the struct declares them: TMUX is seventh, so
    // it lands in tmux. Neighbouring members are strings too, so a swapped pair would still
    // compile and quietly mislead the detection.
    TerminalEnvironment environment{environment_variable("TERM"),
                                    environment_variable("COLORTERM"),
                                    environment_variable("TERM_PROGRAM"),
                                    environment_variable("VTE_VERSION"),
                                    environment_variable("XTERM_VERSION"),
                                    environment_variable("KITTY_WINDOW_ID"),
                                    environment_variable("TMUX"),
                                    environment_variable("STY"),
                                    environment_variable("KONSOLE_VERSION"),
                                    environment_variable("INSIDE_EMACS"),
                                    environment_variable("NVIM"),
                                    environment_variable("VIM_TERMINAL"),
                                    environment_variable("DISPLAY"),
                                    environment_variable("WINDOWID"),
                                    LocaleCharacters::process_codeset(),
                                    {},
                                    std::nullopt};
    environment.terminfo = terminfo_colours(environment.term);
    // tmux answers in a few milliseconds; GNU screen inside tmux would keep the passthrough.
    if (tmux_question == TmuxQuestion::asked && !environment.tmux.empty() &&
        environment.sty.empty())
        environment.tmux_pane = ask_tmux_pane(tmux_answer_wait);
    // tmux_pane is still nullopt here if the question was not_asked, TMUX was empty or STY was
    // set.
    return environment;
}

}  // namespace zorblane
