// SPDX-License-Identifier: GPL-2.0-or-later
// The frame and pulse steps and the adapter's operations written straight from their rules:
// the baseline of the benchmarks and a second oracle for the tests.
#include "plain_demo.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "screen/font.h"

namespace zorblane::plain {
namespace {

// Draws the animation into a Screen's pixel array, one pixel at a time. prepared_screen gives the
// starting state; then frame_step erases the last frame's edges, reprints the credit line and
// draws the new edges, while pulse_step changes palette entries and no pixels. Text and lines both
// end in set_pixel, which clips to the screen. The cursor and colour live in Screen between calls,
// so locate and the colour must be set before printing.
constexpr int columns = 40, rows = 25;

// Clipping is needed for more than the array's bounds: x = 320 on row 0 would otherwise give index
// 320, the first pixel of row 1.
void set_pixel(Screen& screen, int x, int y, int attribute) {
    if (x >= 0 && x < screen_width && y >= 0 && y < screen_height)
        screen.pixels[static_cast<std::size_t>(y * screen_width + x)] =
            static_cast<std::uint8_t>(attribute);
}

// Scrolling moves text rows 2 to 24 up one and blanks row 24; row 25 never scrolls.
void end_line(Screen& screen) {
    screen.cursor_column = 1;
    // From row 23 the cursor just moves to 24; from row 24 or 25 the text scrolls and the cursor
    // ends on 24.
    if (screen.cursor_row < rows - 1) {
        ++screen.cursor_row;
        return;
    }
    // Going down, each pixel row is read before it is overwritten; going up would copy the blanked
    // bottom rows over everything.
    for (int y = 0; y < 8 * (rows - 1); ++y) {
        for (int x = 0; x < screen_width; ++x) {
            const int below =
                y + 8 < 8 * (rows - 1)
                    ? screen.pixels[static_cast<std::size_t>((y + 8) * screen_width + x)]
                    : 0;
            set_pixel(screen, x, y, below);
        }
    }
    screen.cursor_row = rows - 1;
}

// Writes all 64 pixels of the cell, unlit ones as 0, so new text replaces old without clearing.
// The caller moves the cursor.
void put_character(Screen& screen, std::uint8_t code) {
    const Glyph8x8& glyph = glyph_8x8(code);
    const int left = 8 * (screen.cursor_column - 1), top = 8 * (screen.cursor_row - 1);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Bit 7 is the leftmost pixel: a glyph row of 0x80 lights x = 0 alone.
            const bool lit = (glyph[static_cast<std::size_t>(y)] >> (7 - x)) & 1;
            set_pixel(screen, left + x, top + y, lit ? screen.colour : 0);
        }
    }
}

void print_item(Screen& screen, std::string_view text) {
    // Text too long for the rest of the row starts on a new one: at column 10, 31 characters fit
    // and 32 do not. In column 1 a new row would gain nothing.
    if (static_cast<int>(text.size()) > columns - screen.cursor_column + 1 &&
        screen.cursor_column != 1)
        end_line(screen);
    for (char character : text) {
        // Wrapping waits for the next character, so text ending in column 40 leaves the cursor at
        // 41 and print_line adds a single line break.
        if (screen.cursor_column > columns) end_line(screen);
        put_character(screen, static_cast<std::uint8_t>(character));
        ++screen.cursor_column;
    }
}

// In the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
int pixel_of(float coordinate) {
    return static_cast<int>(std::nearbyint(coordinate));
}

struct Corners {
    Point base0, base1, base2, apex;
};

// Adds the orbit to all four corners; the apex starts from a fixed (150, 50). At angle 0 the orbit
// is (70, 0), which puts the apex at (220, 50).
Corners corners_of(const FrameGeometry& g) {
    const auto shifted = [&](Point corner) {
        return Point{static_cast<float>(static_cast<long double>(corner.x) + g.orbit.x),
                     static_cast<float>(static_cast<long double>(corner.y) + g.orbit.y)};
    };
    return {shifted(g.base0), shifted(g.base1), shifted(g.base2), shifted({150, 50})};
}

// The apex edges come last, so their attribute wins at the base corners they share. Attribute 0
// for both erases a pyramid drawn from the same geometry.
void draw_edges(Screen& screen, const FrameGeometry& geometry, int base_attribute,
                int apex_attribute) {
    const Corners c = corners_of(geometry);
    draw_line(screen, c.base0.x, c.base0.y, c.base1.x, c.base1.y, base_attribute);
    draw_line(screen, c.base2.x, c.base2.y, c.base1.x, c.base1.y, base_attribute);
    draw_line(screen, c.base0.x, c.base0.y, c.base2.x, c.base2.y, base_attribute);
    draw_line(screen, c.apex.x, c.apex.y, c.base0.x, c.base0.y, apex_attribute);
    draw_line(screen, c.apex.x, c.apex.y, c.base1.x, c.base1.y, apex_attribute);
    draw_line(screen, c.apex.x, c.apex.y, c.base2.x, c.base2.y, apex_attribute);
}

}  // namespace

void locate(Screen& screen, int row, int column) {
    screen.cursor_row = row;
    screen.cursor_column = column;
}

void print_line(Screen& screen, std::string_view text) {
    print_item(screen, text);
    end_line(screen);
}

void draw_line(Screen& screen, float x1, float y1, float x2, float y2, int attribute) {
    int from_x = pixel_of(x1), from_y = pixel_of(y1), to_x = pixel_of(x2), to_y = pixel_of(y2);
    // From the end with the smaller x; for equal x, from the first point.
    if (to_x < from_x) {
        std::swap(from_x, to_x);
        std::swap(from_y, to_y);
    }
    const int dx = to_x - from_x, dy = std::abs(to_y - from_y);
    const int y_direction = to_y < from_y ? -1 : 1;
    const bool along_x = dx > dy;
    // n counts steps along the longer axis and m the total shift along the other; n is 0 when both
    // ends round to one pixel.
    const long n = along_x ? dx : dy, m = along_x ? dy : dx;
    for (long k = 0; k <= n; ++k) {
        // This is k * m / n plus three quarters, rounded down. For n = 4, m = 1 it gives 0, 1, 1,
        // 1, 1; at k = n it is exactly m, so the line reaches its end.
        const long minor = n == 0 ? 0 : (4 * k * m + 3 * n) / (4 * n);
        if (along_x) {
            set_pixel(screen, from_x + static_cast<int>(k),
                      from_y + y_direction * static_cast<int>(minor), attribute);
        } else {
            set_pixel(screen, from_x + static_cast<int>(minor),
                      from_y + y_direction * static_cast<int>(k), attribute);
        }
    }
}

void set_palette(Screen& screen, int attribute, std::int32_t colour) {
    // Without this return, the masks would turn -1 into 63 for all three components.
    if (colour == -1) return;
    screen.palette[static_cast<std::size_t>(attribute)] = {
        static_cast<std::uint8_t>(colour & 63), static_cast<std::uint8_t>((colour >> 8) & 63),
        static_cast<std::uint8_t>((colour >> 16) & 63)};
}

Screen prepared_screen() {
    Screen screen;
    screen.colour = 13;
    locate(screen, 1, 5);
    // The title must be printed before the colour becomes 14, because pixels keep the attribute
    // they were written with.
    print_line(screen, "100% TELMIR");
    set_palette(screen, 14, 0);
    screen.colour = 14;
    return screen;
}

FrameGeometry frame_geometry(float angle) {
    const long double t = angle;
    const long double cos0 = std::cos(t), sin0 = std::sin(t);
    const long double cos2 = std::cos(t + 2), sin2 = std::sin(t + 2);
    const long double cos4 = std::cos(t + 4), sin4 = std::sin(t + 4);
    FrameGeometry g;
    // The base corners sit 2 radians apart on an ellipse about (150, 150). At angle 0 base0 is
    // (225, 150), and the orbit later carries it to x = 295.
    g.base0 = {static_cast<float>(cos0 * 75 + 150), static_cast<float>(sin0 * 20 + 150)};
    g.base1 = {static_cast<float>(cos2 * 75 + 150), static_cast<float>(sin2 * 20 + 150)};
    g.base2 = {static_cast<float>(cos4 * 75 + 150), static_cast<float>(sin4 * 20 + 150)};
    g.orbit = {static_cast<float>(cos0 * 70), static_cast<float>(sin0 * 20)};
    return g;
}

void frame_step(Screen& screen, FrameGeometry& previous, float angle) {
    const FrameGeometry current = frame_geometry(angle);
    // Erasing comes before the text because old edges may cross its pixel rows, 104 to 111, and
    // would leave holes in it.
    draw_edges(screen, previous, 0, 0);
    locate(screen, 14, 10);
    print_line(screen, credit_text);
    draw_edges(screen, current, 1, 9);
    previous = current;
}

void pulse_step(Screen& screen, PulseState& state) {
    // The turn is an exact comparison, so the steps must land on 0 and 32 precisely. At level 32
    // with step 1, the step becomes -1 and the level 31.
    if (state.level == 32 || state.level == 0) state.step = -state.step;
    // Taken before the level moves, so attribute 13 mirrors the previous level, one step behind
    // attribute 14.
    const float mirror = static_cast<float>(32.0L - state.level);
    state.level = static_cast<float>(static_cast<long double>(state.level) + state.step);
    set_palette(screen, 14, static_cast<std::int32_t>(std::lrint(state.level)));
    set_palette(screen, 13, static_cast<std::int32_t>(std::lrint(mirror)));
}

}  // namespace zorblane::plain
