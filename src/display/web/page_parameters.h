// SPDX-License-Identifier: GPL-2.0-or-later
// What the page's address asks for: ?no-graphics runs the adapter without the graphics modes,
// ?fps=N paces as --fps=N does on the command line, ?speed=N starts each run at that speed as if
// the digit had been pressed at the prompt. Values are read strictly; a wrong one, and a name the
// page does not know, are named in one line for the page, and the default stands. Campaign tags
// that links carry of their own (utm_*, fbclid, gclid, msclkid) are left alone. A link is read
// within fixed bounds, whatever its length: the first page_parameters_read parameters, each name
// and value up to page_parameter_length bytes decoded, the rest counted in one more line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "screen/screen_view.h"
#include "screen/vga_adapter.h"

namespace zorblane {

// The command line's limit.
inline constexpr int page_max_frames_per_second = 1000;
// The most a browser's timers pace: asked for more, the page gets no more than this (measured
// 198-210 frames a second for any rate from 300 up, in chromium and Firefox alike).
inline constexpr int page_paced_frames_per_second = 200;

// The parameters read from one address, and the bytes read of each name and each value: a
// name or value cut there is known to be none of the page's.
inline constexpr std::size_t page_parameters_read = 64;
inline constexpr std::size_t page_parameter_length = 256;
// The characters of a name or value the message quotes (then "…").
inline constexpr std::size_t page_shown_length = 32;

struct PageParameters {
    GraphicsModes graphics = GraphicsModes::available;
    int frames_per_second = vga_refresh_rate;
    char speed_key = 0;   // '1'-'9': the key each run's prompt takes at once; 0: none
    std::string message;  // one line for the page: what was wrong or changed, "; " between
};

// query is location.search, with or without its leading '?'.
PageParameters parse_page_parameters(std::string_view query);

}  // namespace zorblane
