// SPDX-License-Identifier: GPL-2.0-or-later
// The picture drawn with Unicode block symbols, for terminals without a graphics protocol. Each
// cell is split into sub-blocks (2 x 2 quadrants, 2 x 3 sextants or 2 halves); a sub-block is lit
// when any pixel under it is not attribute 0, so one-pixel lines stay unbroken; the foreground is
// the cell's most frequent lit colour at full brightness, the background attribute 0's colour.
#pragma once

#include "display/terminal/picture/terminal_picture.h"
#include "display/terminal/text/cell_writer.h"
#include "display/terminal/text/locale_characters.h"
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

// The symbols as the terminal's cells, only those that changed written each frame.
class SymbolPicture : public TerminalPicture {
  public:
    // Characters go out as UTF-8 unless characters (which must outlive the picture) says
    // otherwise.
    SymbolPicture(SymbolSet set, ColourDepth colours, const LocaleCharacters* characters = nullptr)
        : set_(set), writer_(colours, characters) {}

    PictureMargins margins() const override { return {}; }
    DrawingCost cost() const override { return DrawingCost::cells; }
    Rendering render(const ScreenView& screen, const PictureLayout& layout, int terminal_columns,
                     std::string& out) override;
    void invalidate() override { writer_.invalidate(); }
    void remove(std::string&) override {}  // the cells stay until the screen is left

  private:
    SymbolSet set_;
    CellWriter writer_;
};

}  // namespace zorblane
