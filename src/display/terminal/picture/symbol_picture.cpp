// SPDX-License-Identifier: GPL-2.0-or-later
// Block-symbol rendering of the picture.
#include "display/terminal/picture/symbol_picture.h"

#include "display/terminal/picture/picture_sampling.h"

namespace zorblane {
namespace {

// Turns the indexed screen into a grid of coloured characters and hands it to the cell writer. The
// symbol set fixes how many sub-blocks a cell has, and the screen is cut into one span of pixels
// for each sub-block column and row. Cells holding nothing but attribute 0 are settled early; the
// others collect a bit mask of lit sub-blocks, which is then mapped to a character. The split, the
// mask's bit order and the character tables must agree, so a new symbol set needs a change in
// each.
struct Split {
    int across, down;
};

Split split_of(SymbolSet set) {
    switch (set) {
        case SymbolSet::quadrants:
            return {2, 2};
        case SymbolSet::sextants:
            return {2, 3};
        case SymbolSet::halves:
            return {1, 2};
        case SymbolSet::spaces:
            return {1, 1};
    }
    // Reached only by a value that is none of the enumerators.
    return {2, 2};
}

// The attribute indexes the colours directly, with no range check, so it must be a valid colour
// number.
Rgb8 colour_of(const ScreenView& screen, int attribute) {
    return screen.colours[static_cast<std::size_t>(attribute)];
}

}  // namespace

// Bits beyond the set's sub-blocks are masked off, so the table lookups stay in range.
char32_t symbol_for(SymbolSet set, unsigned lit) {
    switch (set) {
        case SymbolSet::halves: {
            constexpr char32_t halves[4] = {U' ', U'\u2580', U'\u2584', U'\u2588'};
            // Bit 0 is the upper half and bit 1 the lower, so 2 gives the lower half block.
            return halves[lit & 3];
        }
        case SymbolSet::spaces:
            return U' ';
        case SymbolSet::quadrants: {
            // Bits: 1 top left, 2 top right, 4 bottom left, 8 bottom right.
            constexpr char32_t quadrants[16] = {U' ',      U'\u2598', U'\u259D', U'\u2580',
                                                U'\u2596', U'\u258C', U'\u259E', U'\u259B',
                                                U'\u2597', U'\u259A', U'\u2590', U'\u259C',
                                                U'\u2584', U'\u2599', U'\u259F', U'\u2588'};
            // For example 9 = 1 + 8, top left and bottom right, picks the diagonal U+259A.
            return quadrants[lit & 15];
        }
        case SymbolSet::sextants: {
            // U+1FB00 on count the patterns 1-62 in order, leaving out the two that are half
            // blocks already: the left column (21) and the right column (42).
            lit &= 63;
            // The empty and full patterns lie outside 1-62 and have characters of their own.
            if (lit == 0) return U' ';
            if (lit == 63) return U'\u2588';
            if (lit == 21) return U'\u258C';
            if (lit == 42) return U'\u2590';
            // Each pattern left out moves the later ones down by one: 20 gives U+1FB13, 22 gives
            // U+1FB14, and 62 gives U+1FB3B, the last.
            return static_cast<char32_t>(0x1FB00 + lit - 1 - (lit > 21 ? 1 : 0) -
                                         (lit > 42 ? 1 : 0));
        }
    }
    return U' ';
}

CellGrid render_symbols(const ScreenView& screen, SymbolSet set, int columns, int rows) {
    const Split split = split_of(set);
    // One span for each sub-block, not each cell: 80 columns of sextants ask for 160 spans across.
    // A cell's spans start at column * split.across, and the same holds for rows.
    const Spans across = spans(screen.width, columns * split.across);
    const Spans down = spans(screen.height, rows * split.down);
    const Rgb8 background = colour_of(screen, 0);
    CellGrid grid(columns, rows);
    auto blank_cell = [&](int row, int column) {
        // Most of the picture is black: a quick look over the cell's pixels spares the work.
        const auto x0 = static_cast<std::size_t>(column * split.across),
                   y0 = static_cast<std::size_t>(row * split.down);
        // The cell reaches from the start of its first sub-block to the end of its last: with two
        // across, column 3 uses spans 6 and 7. Ends are exclusive.
        const int x_start = across.start[x0],
                  x_end = across.end[x0 + static_cast<std::size_t>(split.across) - 1];
        const int y_start = down.start[y0],
                  y_end = down.end[y0 + static_cast<std::size_t>(split.down) - 1];
        for (int y = y_start; y < y_end; ++y) {
            const std::uint8_t* pixel =
                screen.pixels.data() + static_cast<std::size_t>(y) * screen.width;
            for (int x = x_start; x < x_end; ++x) {
                // The attribute number decides, not its colour: a pixel of another attribute that
                // happens to have the background's colour still counts as lit.
                if (pixel[x] != 0) return false;
            }
        }
        return true;
    };
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (blank_cell(row, column)) {
                TerminalCell& cell = grid.at(row, column);
                cell.background = TerminalColour::of(background);
                cell.foreground = TerminalColour::none();
                continue;
            }
            unsigned lit = 0;
            for (int sub_row = 0; sub_row < split.down; ++sub_row) {
                for (int sub_column = 0; sub_column < split.across; ++sub_column) {
                    const auto x = static_cast<std::size_t>(column * split.across + sub_column);
                    const auto y = static_cast<std::size_t>(row * split.down + sub_row);
                    if (dominant_attribute(screen, across.start[x], across.end[x], down.start[y],
                                           down.end[y]) != 0) {
                        // The bit order is the one symbol_for reads: in a sextant, sub-row 2 and
                        // sub-column 1 give bit 5, value 32.
                        lit |= 1u << (sub_row * split.across + sub_column);
                    }
                }
            }
            TerminalCell& cell = grid.at(row, column);
            cell.background = TerminalColour::of(background);
            if (lit == 0) {
                cell.character = U' ';
                cell.foreground = TerminalColour::none();  // a blank shows no foreground
                continue;
            }
            const std::size_t x0 = static_cast<std::size_t>(column * split.across);
            const std::size_t y0 = static_cast<std::size_t>(row * split.down);
            // A cell has a single foreground, so the attribute is chosen again over the whole
            // cell; sub-blocks of different colours all take this one.
            const int attribute =
                dominant_attribute(screen, across.start[x0], across.end[x0 + split.across - 1],
                                   down.start[y0], down.end[y0 + split.down - 1]);
            // A space shows only its background, so the picture's colour has to go there instead
            // of into the foreground.
            if (set == SymbolSet::spaces) {
                cell.background = TerminalColour::of(colour_of(screen, attribute));
                continue;  // a blank: its foreground stays unset
            }
            cell.character = symbol_for(set, lit);
            cell.foreground = TerminalColour::of(colour_of(screen, attribute));
        }
    }
    return grid;
}

// Only the layout's cells count here, not its pixel size. The whole grid is built again for every
// frame, and this way of drawing never reports that it is impossible.
Rendering SymbolPicture::render(const ScreenView& screen, const PictureLayout& layout,
                                int terminal_columns, std::string& out) {
    writer_.write(render_symbols(screen, set_, layout.columns, layout.rows), layout.top,
                  layout.left, terminal_columns, out);
    return Rendering::done;
}

}  // namespace zorblane
