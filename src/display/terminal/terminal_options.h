// How the terminal display is asked to show the picture.
#pragma once

#include <optional>

#include "display/terminal/symbol_picture.h"

namespace zorblane {

enum class TerminalGraphics { automatic, kitty, sixel, symbols };

struct TerminalOptions {
    int frames_per_second = 70;
    TerminalGraphics graphics = TerminalGraphics::automatic;
    std::optional<SymbolSet>
        symbols;  // unset: sextants where the terminal draws them, else quadrants
};

}  // namespace zorblane
