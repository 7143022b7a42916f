// Where the picture goes in a window of any size, how it is scaled, and its pixels in the
// window's colour format: the 4:3 shape of the
// monitor, centred with black bars, sharp at every size. The picture is first enlarged by whole
// numbers with nearest-neighbour pixels and only the remaining fraction smoothed (sharp
// bilinear), so no row or column comes out thicker than its neighbours.
#pragma once

#include <cstdint>

#include "screen/palette.h"

namespace zorblane {

// Indexed pixels as 32-bit ARGB through the palette, applied once: a lookup table, then one pass.
void expand_to_argb(const std::uint8_t* pixels, int width, int height, const Palette& palette,
                    std::uint32_t* out, int out_pitch_bytes);

struct WindowRect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct WindowScaling {
    WindowRect picture;                  // in the window
    int prescale_x = 1, prescale_y = 1;  // whole-number enlargement before smoothing
    bool exact = false;  // the prescaled picture is the picture's size: no smoothing
};

WindowScaling window_scaling(int window_width, int window_height, int source_width,
                             int source_height);

// The window's first size: about three times the 320 x 200 picture at 4:3, or what fits the
// desktop (0 x 0 when unknown).
WindowRect initial_window(int desktop_width, int desktop_height);

}  // namespace zorblane
