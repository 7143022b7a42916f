// SPDX-License-Identifier: GPL-2.0-or-later
// The emulated VGA adapter's operations.
#include "screen/vga_adapter.h"

#include <array>
#include <cmath>
#include <cstring>

#include "screen/font.h"
#include "screen/glyph_cell.h"
#include "screen/line.h"
#include "screen/single.h"

namespace zorblane {
namespace {

// Line end points beyond the range of the original's 16-bit coordinates are refused rather than
// stepped through pixel by pixel.
constexpr float coordinate_limit = 32767.0f;

// Operations call this ahead of their first assignment, so a refused call leaves mode, colours,
// cursor and palette untouched.
void require(bool condition) {
    if (!condition) throw IllegalFunctionCall();
}

}  // namespace

std::string blanks(int count) {
    // Checked before the cast, which would turn -1 into an enormous length; a count of 0 gives an
    // empty string.
    require(count >= 0);
    return std::string(static_cast<std::size_t>(count), ' ');
}

VgaAdapter::VgaAdapter(GraphicsModes graphics, ScreenMode start_mode)
    : graphics_(graphics), mode_(start_mode) {
    // mode_ already equals start_mode here, so restore_mode would skip the setup; enter_mode is
    // called directly. graphics_ is not consulted: it limits set_screen_mode alone.
    enter_mode(start_mode);
}

ScreenView VgaAdapter::view() const {
    ScreenView view;
    view.mode = mode_;
    if (is_text_mode(mode_)) {
        view.columns = text_grid_.columns();
        view.rows = text_grid_.rows();
        view.text_memory = text_grid_.cells();
    } else {
        view.width = framebuffer_.width();
        view.height = framebuffer_.height();
        view.pixels = framebuffer_.pixels();
    }
    // The span is taken over colours_ itself, cut to the 16 or 256 entries the mode can address.
    view.colours =
        std::span<const Rgb8>(colours_).first(static_cast<std::size_t>(attribute_limit()));
    view.cursor_row = cursor_row_;
    view.cursor_column = cursor_column_;
    view.cursor = cursor_visibility_;
    return view;
}

// Starts a mode afresh: the buffer the mode does not use is replaced by a default-constructed one,
// and palette, colours and cursor position are reset. The cursor's visibility is kept.
void VgaAdapter::enter_mode(ScreenMode mode) {
    mode_ = mode;
    switch (mode) {
        case ScreenMode::text_40x25:
        case ScreenMode::text_80x25:
            columns_ = mode == ScreenMode::text_40x25 ? 40 : 80;
            rows_ = 25;
            text_grid_ = TextGrid(columns_, rows_);
            framebuffer_ = Framebuffer();
            palette_ = default_palette_16();
            foreground_ = 7;
            break;
        case ScreenMode::graphics_320x200:
            columns_ = 40;
            rows_ = 25;
            text_grid_ = TextGrid();
            framebuffer_ = Framebuffer(320, 200);
            palette_ = default_palette_256();
            foreground_ = 15;
            break;
        case ScreenMode::graphics_640x480:
            columns_ = 80;
            rows_ = 30;
            text_grid_ = TextGrid();
            framebuffer_ = Framebuffer(640, 480);
            palette_ = default_palette_16();
            foreground_ = 15;
            break;
    }
    // The whole table is converted, not just the entries below attribute_limit(), so that colours_
    // matches palette_ after every mode change.
    for (std::size_t i = 0; i < palette_.size(); ++i) colours_[i] = to_rgb8(palette_[i]);
    background_ = 0;
    cursor_row_ = 1;
    cursor_column_ = 1;
}

int VgaAdapter::attribute_limit() const {
    return mode_ == ScreenMode::graphics_320x200 ? 256 : 16;
}

std::uint8_t VgaAdapter::text_attribute() const {
    // Bits 0-3 hold the foreground, 4-6 the background, 7 the blink that foregrounds 16-31 ask
    // for. Foreground 20 on background 1 gives 4 + 16 + 128 = 0x94.
    return static_cast<std::uint8_t>((foreground_ & 15) | (background_ << 4) |
                                     (foreground_ >= 16 ? 0x80 : 0));
}

void VgaAdapter::clear_screen() {
    if (is_text_mode(mode_)) {
        // Text blanks carry the current attribute, so the background colour fills the screen; a
        // graphics screen is cleared to attribute 0 whatever colour is set.
        text_grid_.fill({32, text_attribute()});
    } else {
        framebuffer_.fill(0);
    }
    cursor_row_ = 1;
    cursor_column_ = 1;
}

void VgaAdapter::set_screen_mode(int mode) {
    ScreenMode wanted;
    switch (mode) {
        case 13:
            require(graphics_ == GraphicsModes::available);
            wanted = ScreenMode::graphics_320x200;
            break;
        case 12:
            require(graphics_ == GraphicsModes::available);
            wanted = ScreenMode::graphics_640x480;
            break;
        case 0:
            // The colour text mode keeps the column count of the mode it is entered from.
            wanted = mode_ == ScreenMode::graphics_320x200 || mode_ == ScreenMode::text_40x25
                         ? ScreenMode::text_40x25
                         : ScreenMode::text_80x25;
            break;
        default:
            throw IllegalFunctionCall();
    }
    // Asking for the mode already set keeps the screen's contents, palette, colours and cursor.
    if (wanted != mode_) enter_mode(wanted);
}

void VgaAdapter::restore_mode(ScreenMode mode) {
    if (mode != mode_) enter_mode(mode);
}

void VgaAdapter::set_color(int foreground) {
    require(foreground >= 0 && foreground < (is_text_mode(mode_) ? 32 : attribute_limit()));
    foreground_ = foreground;
}

void VgaAdapter::set_color(int foreground, int background) {
    require(is_text_mode(mode_) && background >= 0 && background < 8);
    // The foreground is checked in here, before background_ is assigned: foreground 40 with
    // background 2 throws and changes neither.
    set_color(foreground);
    background_ = background;
}

void VgaAdapter::locate(int row, int column) {
    require(row >= 1 && row <= rows_ && column >= 1 && column <= columns_);
    cursor_row_ = row;
    cursor_column_ = column;
}

void VgaAdapter::print_item(std::string_view text) {
    // After a character in the last column the cursor stands at columns_ + 1, so this can be 0.
    // From column 78 of 80, three characters still fit and four start a new line.
    const int columns_left = columns_ - cursor_column_ + 1;
    // A text too long for the rest of the row moves down whole; one already at column 1 stays and
    // wraps in the loop below.
    if (static_cast<int>(text.size()) > columns_left && cursor_column_ != 1) end_line();
    if (mode_ == ScreenMode::graphics_320x200 &&
        static_cast<int>(text.size()) <= columns_ - cursor_column_ + 1) {
        // The whole text on this row of the graphics screen: its pixel rows in one go.
        const std::size_t pitch = static_cast<std::size_t>(framebuffer_.width());
        // Cells are 8 x 8 here: row 3, column 5 starts at pixel 16 * 320 + 32 = 5152.
        expanded_text_.draw(framebuffer_.data() +
                                static_cast<std::size_t>(8 * (cursor_row_ - 1)) * pitch +
                                static_cast<std::size_t>(8 * (cursor_column_ - 1)),
                            pitch, text, static_cast<std::uint8_t>(foreground_));
        cursor_column_ += static_cast<int>(text.size());
        return;
    }
    for (char character : text) {
        // The wrap waits for the next character. Eighty characters from column 1 leave the cursor
        // at 81, and print_line then ends that one row without adding a blank one.
        if (cursor_column_ > columns_) end_line();
        put_character(static_cast<std::uint8_t>(character));
        ++cursor_column_;
    }
}

void VgaAdapter::print_line(std::string_view text) {
    print_item(text);
    end_line();
}

// Unlike print_item, this never moves a text down to keep it whole: it is split wherever the edge
// falls.
void VgaAdapter::write_console(std::string_view text) {
    for (char character : text) {
        switch (character) {
            case '\r':
                cursor_column_ = 1;
                break;
            case '\n':
                end_line();
                break;
            case '\a':
                break;
            default:
                if (cursor_column_ > columns_) end_line();
                put_character(static_cast<std::uint8_t>(character));
                ++cursor_column_;
        }
    }
}

// Draws at the cursor without moving it. Callers wrap first, so the column is within the row.
void VgaAdapter::put_character(std::uint8_t code) {
    const int row = cursor_row_, column = cursor_column_;
    if (is_text_mode(mode_)) {
        text_grid_.set(row, column, {code, text_attribute()});
        return;
    }
    // A glyph row is eight pixels: expand its bits to byte masks and write the row in one go.
    const std::uint64_t colour = 0x0101010101010101ull * static_cast<std::uint8_t>(foreground_);
    const bool small = mode_ == ScreenMode::graphics_320x200;
    const int height = small ? 8 : 16;
    const std::uint8_t* glyph = small ? glyph_8x8(code).data() : glyph_8x16(code).data();
    const std::size_t pitch = static_cast<std::size_t>(framebuffer_.width());
    draw_glyph(framebuffer_.data() + static_cast<std::size_t>(height * (row - 1)) * pitch +
                   static_cast<std::size_t>(8 * column - 8),
               pitch, glyph, height, colour);
}

void VgaAdapter::end_line() {
    cursor_column_ = 1;
    line_feed();
}

// The last row never scrolls: a line end on it or on the row above moves rows 1 to the last but
// one up, and the cursor stays on the last but one.
void VgaAdapter::line_feed() {
    // With 25 rows, a line end on row 24 or 25 scrolls and leaves the cursor on 24, so what is
    // written on row 25 stays put.
    if (cursor_row_ >= rows_ - 1) {
        scroll_window();
        cursor_row_ = rows_ - 1;
    } else {
        ++cursor_row_;
    }
}

void VgaAdapter::scroll_window() {
    if (is_text_mode(mode_)) {
        text_grid_.scroll_up(1, rows_ - 1, {32, text_attribute()});
        return;
    }
    const int cell_height = framebuffer_.height() / rows_;
    const int scrolled_rows = (rows_ - 2) * cell_height;
    framebuffer_.move_rows(cell_height, 0, scrolled_rows);
    framebuffer_.fill_rows(scrolled_rows, cell_height, 0);
}

PixelPoint VgaAdapter::pixel_point(float x, float y) {
    // A NaN fails the test as well as a coordinate out of range.
    require(std::fabs(x) <= coordinate_limit && std::fabs(y) <= coordinate_limit);
    // The range test has to come first, since converting a float beyond the range of int is
    // undefined.
    return {static_cast<int>(round_to_integer(x)), static_cast<int>(round_to_integer(y))};
}

void VgaAdapter::draw_line(PixelPoint from, PixelPoint to, int attribute) {
    require(!is_text_mode(mode_) && attribute >= 0 && attribute < attribute_limit());
    // Qualified because the member functions of the same name hide the free one. The points are
    // taken as given; the coordinate limit is applied in pixel_point.
    zorblane::draw_line(framebuffer_, from.x, from.y, to.x, to.y,
                        static_cast<std::uint8_t>(attribute));
}

void VgaAdapter::set_palette(int attribute, std::int32_t colour) {
    require(attribute >= 0 && attribute < attribute_limit());
    if (colour == -1) return;
    // Bits outside the three six-bit fields are refused, which covers every negative value but the
    // -1 handled above. 0x3F0000 is full blue: red 0, green 0, blue 63.
    require((colour & ~std::int32_t{0x3F3F3F}) == 0);
    palette_[attribute] = {static_cast<std::uint8_t>(colour & 0x3F),
                           static_cast<std::uint8_t>((colour >> 8) & 0x3F),
                           static_cast<std::uint8_t>((colour >> 16) & 0x3F)};
    colours_[attribute] = to_rgb8(palette_[attribute]);
}

}  // namespace zorblane
