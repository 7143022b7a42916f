// SPDX-License-Identifier: GPL-2.0-or-later
// The --terminal-report text: what the terminal answered at start-up, what its environment says,
// and what the terminal display would choose from it and why (protocol, colours, symbols,
// characters, cell size, limits), the one thing to paste into a bug report.
#pragma once

#include <optional>
#include <string>

#include "display/common/terminal_session.h"
#include "display/terminal/link/picture_pacing.h"
#include "display/terminal/probe/terminal_features.h"
#include "display/terminal/probe/terminal_options.h"

namespace zorblane {

struct TerminalProbe {
    TerminalEnvironment environment;
    TerminalAnswers answers;
    std::string answered;   // the bytes the terminal sent, as they came
    bool terminal = false;  // standard input and output are a terminal, which was asked
    TerminalSize size;
    // What the probe made of the answers, the terminal outside tmux included; worked out from
    // the answers when not given.
    std::optional<TerminalFeatures> features;
    // The link as pieces paced like frames measured it after the probe; nothing when the
    // terminal did not answer.
    std::optional<PicturePacing> link;
};

// The report of a probe, as lines of plain text.
std::string describe_terminal(const TerminalProbe& probe, const TerminalOptions& options);

// Asks the terminal on standard input and output as the terminal display does, gives it back,
// and returns the report.
std::string report_terminal(const TerminalOptions& options);

}  // namespace zorblane
