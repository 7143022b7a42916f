// SPDX-License-Identifier: GPL-2.0-or-later
// How the terminal display is asked to show the picture.
#pragma once

#include <optional>

#include "display/terminal/picture/symbol_picture.h"
#include "display/terminal/picture/terminal_picture.h"
#include "display/terminal/text/terminal_cells.h"
#include "screen/screen_view.h"

namespace zorblane {

struct TerminalOptions {
    int frames_per_second = vga_refresh_rate;
    TerminalGraphics graphics = TerminalGraphics::automatic;
    std::optional<SymbolSet> symbols;    // unset: the ones the terminal draws best
    std::optional<ColourDepth> colours;  // unset: what the terminal is found to take
};

}  // namespace zorblane
