// SPDX-License-Identifier: GPL-2.0-or-later
// The demo's main routine: intro screen, speed prompt, graphics set-up, frame loop, farewell.
#pragma once

#include <string_view>

#include "screen/display.h"
#include "screen/vga_adapter.h"

namespace zorblane {

inline constexpr std::string_view banner_text = " This is a 100% NORVA MADE ZORBLANE";
inline constexpr std::string_view coder_text = " Coded by:  DRUVO/BRELKOWN SOFTWARE";
inline constexpr std::string_view prompt_text = "    Please input SPEED (1 to 9):";
inline constexpr std::string_view title_text = "100% TELMIR";
inline constexpr std::string_view farewell_text = " THANX FOR YOU...BRELKOWN SOFTWARE RULEZ.....";

// The frame loop runs while the angle is at most this.
inline constexpr float angle_limit = 100000.0f;

// The angle per frame for an accepted digit's code, (code - 48) / 40 as a single.
float speed_for_key(unsigned char code);
// The next angle of the frame loop, the sum rounded to single.
float next_angle(float angle, float speed);

// The graphics set-up: the 320 x 200 mode, the title in attribute 13, attribute 14 black and made
// the colour of later text, as the frame loop finds the screen.
void prepare_graphics_screen(VgaAdapter& adapter);

// Runs the whole demo on the adapter, shown by the display, and returns the exit code (always 0).
int run_demo(VgaAdapter& adapter, Display& display);

}  // namespace zorblane
