// SPDX-License-Identifier: GPL-2.0-or-later
// How many colours a terminal type's terminfo entry claims: `colors`, and whether it takes 24-bit
// colour (`RGB`, or tmux's `Tc`).
#pragma once

#include <string>

namespace zorblane {

struct TerminfoColours {
    int colours = -1;  // -1: no entry, or no `colors` in it
    bool direct = false;
};

TerminfoColours terminfo_colours(const std::string& term);

}  // namespace zorblane
