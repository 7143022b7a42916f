// SPDX-License-Identifier: GPL-2.0-or-later
// The frame loop's rules written straight, with no fast paths: the 320 x 200 screen as an array,
// each line pixel found by the division its rule states, each glyph pixel tested on its own, sine
// and cosine called for every phase. The baseline the benchmarks measure the program against and
// a second oracle for the tests; built with the same flags as the program.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "demo/palette_pulse.h"
#include "demo/pyramid_frame.h"
#include "screen/palette.h"

namespace zorblane::plain {

constexpr int screen_width = 320, screen_height = 200;

// What the frame loop touches of the adapter in the 320 x 200 mode.
struct Screen {
    std::array<std::uint8_t, screen_width * screen_height> pixels{};
    Palette palette = default_palette_256();
    int cursor_row = 1, cursor_column = 1;  // the text grid is 40 x 25 cells of 8 x 8 pixels
    int colour = 15;
};

void locate(Screen& screen, int row, int column);
void print_line(Screen& screen, std::string_view text);
void draw_line(Screen& screen, float x1, float y1, float x2, float y2, int attribute);
void set_palette(Screen& screen, int attribute, std::int32_t colour);

// The screen as the demo leaves it before its first frame: the title in attribute 13,
// attribute 14 black and the current colour.
Screen prepared_screen();

FrameGeometry frame_geometry(float angle);
void frame_step(Screen& screen, FrameGeometry& previous, float angle);
void pulse_step(Screen& screen, PulseState& state);

}  // namespace zorblane::plain
