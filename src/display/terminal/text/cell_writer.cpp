// SPDX-License-Identifier: GPL-2.0-or-later
// Minimal updates of terminal cells.
#include "display/terminal/text/cell_writer.h"

#include <algorithm>
#include <cstdlib>

#include "display/common/utf8.h"
#include "display/terminal/text/terminal_sequences.h"

namespace zorblane {
namespace {

// The 16 text colours as the terminal's ANSI colours: the VGA counts blue, green, red in bits
// 0-2, ANSI red, green, blue.
int ansi_of_vga(int vga) {
    return ((vga & 1) << 2) | (vga & 2) | ((vga & 4) >> 2) | (vga & 8);
}

constexpr Rgb8 vga_colours[16] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                  {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                  {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                  {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};

int distance(Rgb8 a, Rgb8 b) {
    const int red = a.red - b.red, green = a.green - b.green, blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

int nearest_vga(Rgb8 colour) {
    int best = 0;
    for (int i = 1; i < 16; ++i) {
        if (distance(colour, vga_colours[i]) < distance(colour, vga_colours[best])) best = i;
    }
    return best;
}

// xterm's 256 colours: a 6 x 6 x 6 cube from 16 and 24 greys from 232. Each channel takes its
// nearest level of the cube, and the greys are taken for greys alone: by plain distance the
// palette's dark reds came out a neutral grey, and the pulse lost its hue.
int nearest_256(Rgb8 colour) {
    auto level = [](int value) { return value < 48 ? 0 : value < 115 ? 1 : (value - 35) / 40; };
    const int r = level(colour.red), g = level(colour.green), b = level(colour.blue);
    auto cube_value = [](int step) { return step == 0 ? 0 : 55 + 40 * step; };
    const Rgb8 cube{static_cast<std::uint8_t>(cube_value(r)),
                    static_cast<std::uint8_t>(cube_value(g)),
                    static_cast<std::uint8_t>(cube_value(b))};
    const int average = (colour.red + colour.green + colour.blue) / 3;
    const int grey_step = average > 238 ? 23 : average < 8 ? 0 : (average - 8) / 10;
    const auto grey_value = static_cast<std::uint8_t>(8 + 10 * grey_step);
    const Rgb8 grey{grey_value, grey_value, grey_value};
    const int chroma = std::max({colour.red, colour.green, colour.blue}) -
                       std::min({colour.red, colour.green, colour.blue});
    constexpr int greyish = 8;  // a 6-bit DAC's grey, rounded, stays within this
    return chroma <= greyish && distance(colour, grey) < distance(colour, cube)
               ? 232 + grey_step
               : 16 + 36 * r + 6 * g + b;
}

void append_number(int value, std::string& out) {
    out += std::to_string(value);
}

int ansi_of(const TerminalColour& colour) {
    return ansi_of_vga(colour.vga_index >= 0 ? colour.vga_index : nearest_vga(colour.rgb));
}

// At 8 colours a blank on a bright background is reversed: its colour is then a bold foreground,
// which most terminals (xterm's boldColors) show bright, and which Emacs's term passes on where
// its own bright colours are near its dark ones (its bright blue as pure a blue as its blue).
bool reversed_blank(const TerminalCell& cell, ColourDepth depth) {
    return depth == ColourDepth::ansi8 && cell.character == U' ' &&
           !cell.background.terminal_default && (ansi_of(cell.background) & 8) != 0;
}

}  // namespace

std::string colour_parameters(const TerminalColour& colour, ColourDepth depth, bool background) {
    // Bold goes with the foreground at 8 colours: set with the bright ones, taken off otherwise.
    if (colour.terminal_default)
        return background ? "49" : depth == ColourDepth::ansi8 ? "22;39" : "39";
    std::string text;
    switch (depth) {
        case ColourDepth::direct:
            text = background ? "48;2;" : "38;2;";
            append_number(colour.rgb.red, text);
            text += ';';
            append_number(colour.rgb.green, text);
            text += ';';
            append_number(colour.rgb.blue, text);
            return text;
        case ColourDepth::indexed256:
            // The 16 text colours too come from the cube and the greys: the first 16 indices are
            // the ones themes redefine (a Solarized black is teal).
            text = background ? "48;5;" : "38;5;";
            append_number(nearest_256(colour.rgb), text);
            return text;
        case ColourDepth::ansi8: {
            const int ansi = ansi_of(colour);
            if (background) {
                append_number(40 + (ansi & 7), text);  // bright only reversed, on a blank
            } else {
                text = ansi & 8 ? "1;" : "22;";
                append_number(30 + (ansi & 7), text);
            }
            return text;
        }
        case ColourDepth::ansi16: {
            const int ansi = ansi_of(colour);
            append_number(
                (ansi & 8 ? (background ? 100 : 90) : (background ? 40 : 30)) + (ansi & 7), text);
            return text;
        }
    }
    return text;
}

void CellWriter::invalidate(Screen screen) {
    valid_ = false;
    cleared_ = screen == Screen::cleared;
    forget_cursor_and_colours();
}

void CellWriter::forget_cursor_and_colours() {
    cursor_row_ = cursor_column_ = -1;
    colours_known_ = false;
}

// The cheaper of an absolute move and a relative one (carriage return, up, down, left, right).
void CellWriter::move_to(int row, int column, std::string& out) {
    if (row == cursor_row_ && column == cursor_column_) return;
    std::string absolute = sequences::cursor_to(row, column);
    if (cursor_row_ < 0) {
        out += absolute;
    } else {
        std::string relative;
        auto step = [&relative](int count, char direction) {
            relative += "\x1b[";
            if (count > 1) relative += std::to_string(count);
            relative += direction;
        };
        int from_column = cursor_column_;
        if (row != cursor_row_) {
            step(std::abs(row - cursor_row_), row > cursor_row_ ? 'B' : 'A');
            if (column == 0 && from_column != 0) {
                relative += '\r';
                from_column = 0;
            }
        } else if (column == 0) {
            relative += '\r';
            from_column = 0;
        }
        if (column != from_column)
            step(std::abs(column - from_column), column > from_column ? 'C' : 'D');
        out += relative.size() <= absolute.size() ? relative : absolute;
    }
    cursor_row_ = row;
    cursor_column_ = column;
}

void CellWriter::set_colours(const TerminalCell& cell, std::string& out) {
    const bool reverse = reversed_blank(cell, depth_);
    // Reversed, the foreground shows the cell's background, on the terminal's own background:
    // Emacs swaps two colours itself, reversing nothing, and passes reversal on only with a
    // colour of the terminal's own.
    const TerminalColour& foreground = reverse ? cell.background : cell.foreground;
    const TerminalColour background = reverse ? TerminalColour::none() : cell.background;
    // A blank shows no foreground, so whatever foreground is set will do; except on the
    // terminal's own background, where the terminal keeps it and draws its cursor in it once the
    // shell has it back: there a blank gets the terminal's own foreground too.
    const bool shows_foreground = reverse || cell.character != U' ' || background.terminal_default;
    const bool foreground_changes =
        shows_foreground && (!colours_known_ || !(foreground == foreground_));
    // At 8 colours the foreground's 22 is a reset of everything to Emacs's term: the
    // background goes with it.
    const bool background_changes = !colours_known_ || !(background == background_) ||
                                    (depth_ == ColourDepth::ansi8 && foreground_changes);
    const bool reverse_changes = reverse != reversed_;
    if (!foreground_changes && !background_changes && !reverse_changes) return;
    out += "\x1b[";
    if (reverse_changes) out += reverse ? "7;" : "27;";
    if (foreground_changes) out += colour_parameters(foreground, depth_, false);
    if (foreground_changes && background_changes) out += ';';
    if (background_changes) out += colour_parameters(background, depth_, true);
    if (out.back() == ';') out.pop_back();  // reversal alone changed: "27;m" would be a reset
    out += 'm';
    if (!colours_known_ && !foreground_changes) {
        // Only the background was set on a screen of unknown colours: the foreground stays unknown.
        out.insert(out.size() - 1, ";39");
        foreground_ = TerminalColour::none();
    } else if (foreground_changes) {
        foreground_ = foreground;
    }
    background_ = background;
    reversed_ = reverse;
    colours_known_ = true;
}

void CellWriter::write(CellGrid next, int top, int left, int screen_columns, std::string& out) {
    if (!valid_ && cleared_) {
        last_ = CellGrid(next.columns(), next.rows());
        valid_ = true;
        top_ = top;
        left_ = left;
    }
    cleared_ = false;
    const bool full = !valid_ || top != top_ || left != left_ ||
                      next.columns() != last_.columns() || next.rows() != last_.rows();
    for (int row = 0; row < next.rows(); ++row) {
        for (int column = 0; column < next.columns(); ++column) {
            const TerminalCell& cell = next.at(row, column);
            if (!full && cell == last_.at(row, column)) continue;
            move_to(top + row, left + column, out);
            set_colours(cell, out);
            if (characters_) {
                characters_->append(cell.character, out);
            } else {
                append_utf8(cell.character, out);
            }
            // Writing the last column of a line leaves the cursor in the wrap-pending state,
            // where relative moves differ between terminals: forget where it is.
            if (++cursor_column_ >= screen_columns) cursor_row_ = cursor_column_ = -1;
        }
    }
    last_ = std::move(next);
    valid_ = true;
    top_ = top;
    left_ = left;
}

}  // namespace zorblane
