// SPDX-License-Identifier: GPL-2.0-or-later
// A text screen as lines in the colours the terminal's environment promises.
#include "display/terminal/text_for_terminal.h"

#include "display/terminal/probe/terminal_features.h"
#include "display/terminal/text/text_cells.h"

namespace zorblane {

std::string text_for_terminal(const ScreenView& screen) {
    const TerminalEnvironment environment =
        TerminalEnvironment::from_process(TmuxQuestion::not_asked);
    const TerminalFeatures features = features_from({}, environment);
    const LocaleCharacters characters(features.utf8 ? "UTF-8" : environment.codeset);
    return text_screen_as_lines(screen, features.colours, characters);
}

}  // namespace zorblane
