// SPDX-License-Identifier: GPL-2.0-or-later
// The emulated VGA adapter: its modes, text grid, cursor, current colour, pixels and DAC palette,
// and the text and graphics operations the demo performs on them. It knows nothing of displays;
// they read it through view().
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "screen/expanded_text.h"
#include "screen/framebuffer.h"
#include "screen/palette.h"
#include "screen/screen_view.h"
#include "screen/text_grid.h"

namespace zorblane {

// What an operation does when asked for something the adapter cannot do. The adapter's state is
// left as it was before the call.
class IllegalFunctionCall : public std::runtime_error {
  public:
    IllegalFunctionCall() : std::runtime_error("Illegal function call") {}
};

enum class GraphicsModes { available, absent };

struct PixelPoint {
    int x = 0, y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// A text of n blanks; a negative n is an illegal function call.
std::string blanks(int count);

class VgaAdapter {
  public:
    explicit VgaAdapter(GraphicsModes graphics = GraphicsModes::available,
                        ScreenMode start_mode = ScreenMode::text_80x25);

    ScreenMode mode() const { return mode_; }
    ScreenView view() const;

    // Text operations. Rows and columns count from 1.
    void clear_screen();
    void print_item(std::string_view text);
    void print_line(std::string_view text);
    void set_color(int foreground);
    void set_color(int foreground, int background);
    void locate(int row, int column);
    // Console output as the operating system writes it: a line feed ends the line (as a Linux
    // terminal shows it), a carriage return goes back to column 1, the bell is left to the
    // display, everything else is drawn and wraps at the edge.
    void write_console(std::string_view text);
    void set_cursor_visibility(CursorVisibility visibility) { cursor_visibility_ = visibility; }

    // Graphics operations. Modes are named as the program names them: 13, 12 and 0 (text).
    void set_screen_mode(int mode);
    // Puts back a mode found at start; unlike set_screen_mode it cannot fail.
    void restore_mode(ScreenMode mode);
    void draw_line(float x1, float y1, float x2, float y2, int attribute) {
        draw_line(pixel_point(x1, y1), pixel_point(x2, y2), attribute);
    }
    // An end point as draw_line takes it: each coordinate rounded to the nearest whole pixel,
    // ties to even; beyond the range of the original's 16-bit coordinates, or NaN, it is an
    // illegal function call. For a caller that draws many lines between a few points and rounds
    // each point once.
    static PixelPoint pixel_point(float x, float y);
    void draw_line(PixelPoint from, PixelPoint to, int attribute);
    void draw_line(float x1, float y1, float x2, float y2) {
        draw_line(x1, y1, x2, y2, foreground_);
    }
    // colour: red in bits 0-5, green in bits 8-13, blue in bits 16-21; -1 leaves the entry.
    void set_palette(int attribute, std::int32_t colour);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    int cursor_row() const { return cursor_row_; }
    int cursor_column() const { return cursor_column_; }
    int foreground() const { return foreground_; }
    const Palette& palette() const { return palette_; }
    const Framebuffer& framebuffer() const { return framebuffer_; }
    const TextGrid& text_grid() const { return text_grid_; }

  private:
    void enter_mode(ScreenMode mode);
    int attribute_limit() const;  // one past the highest attribute of the mode
    std::uint8_t text_attribute() const;
    void put_character(std::uint8_t code);
    void end_line();
    void line_feed();
    void scroll_window();

    GraphicsModes graphics_;
    ScreenMode mode_;
    int columns_ = 0;
    int rows_ = 0;
    TextGrid text_grid_;
    Framebuffer framebuffer_;
    ExpandedText expanded_text_;  // the last text written whole on the 320 x 200 screen
    Palette palette_{};
    ColourTable colours_{};  // the palette as the DAC puts it out, kept in step with palette_
    int foreground_ = 7;
    int background_ = 0;
    int cursor_row_ = 1;
    int cursor_column_ = 1;
    CursorVisibility cursor_visibility_ = CursorVisibility::shown;
};

}  // namespace zorblane
