// SPDX-License-Identifier: GPL-2.0-or-later
// What the page's address asks for: ?no-graphics runs the adapter without the graphics modes,
// ?fps=N paces as --fps=N does on the command line. Other parameters are left alone, since links
// often carry some of their own.
#pragma once

#include <string>
#include <string_view>

#include "screen/screen_view.h"
#include "screen/vga_adapter.h"

namespace zorblane {

// The command line's limit.
inline constexpr int page_max_frames_per_second = 1000;

struct PageParameters {
    GraphicsModes graphics = GraphicsModes::available;
    int frames_per_second = vga_refresh_rate;
    std::string error;  // one line for the page when a value is wrong; the default is then used
};

// query is location.search, with or without its leading '?'.
PageParameters parse_page_parameters(std::string_view query);

}  // namespace zorblane
