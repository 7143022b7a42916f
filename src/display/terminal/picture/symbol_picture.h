// SPDX-License-Identifier: GPL-2.0-or-later
// The picture drawn with Unicode block symbols, for terminals without a graphics protocol. Each
// cell is split into sub-blocks (2 x 2 quadrants, 2 x 3 sextants or 2 halves); a sub-block is lit
// when any pixel under it is not attribute 0, so one-pixel lines stay unbroken; the foreground is
// the cell's most frequent lit colour at full brightness, the background attribute 0's colour.
#pragma once

#include "display/terminal/text/terminal_cells.h"
#include "screen/screen_view.h"

namespace zorblane {

// The block symbols a cell of the picture is drawn with: 2 x 2, 2 x 3 or 2 x 1 sub-blocks, or a
// coloured space a cell (ASCII alone, for a locale without the block symbols).
enum class SymbolSet { quadrants, sextants, halves, spaces };

CellGrid render_symbols(const ScreenView& screen, SymbolSet set, int columns, int rows);

// The character showing the lit sub-blocks of a cell; bit 0 is the top left sub-block, then
// left to right and top to bottom.
char32_t symbol_for(SymbolSet set, unsigned lit);

}  // namespace zorblane
