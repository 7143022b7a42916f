// SPDX-License-Identifier: GPL-2.0-or-later
// How the terminal display is asked to show the picture.
#pragma once

#include <optional>

#include "display/terminal/terminal_cells.h"
#include "screen/screen_view.h"

namespace zorblane {

enum class TerminalGraphics { automatic, kitty, sixel, symbols };
// The block symbols a cell of the picture is drawn with: 2 x 2, 2 x 3 or 2 x 1 sub-blocks, or a
// coloured space a cell (ASCII alone, for a locale without the block symbols).
enum class SymbolSet { quadrants, sextants, halves, spaces };

struct TerminalOptions {
    int frames_per_second = vga_refresh_rate;
    TerminalGraphics graphics = TerminalGraphics::automatic;
    std::optional<SymbolSet> symbols;    // unset: the ones the terminal draws best
    std::optional<ColourDepth> colours;  // unset: what the terminal is found to take
};

}  // namespace zorblane
