// SPDX-License-Identifier: GPL-2.0-or-later
// The pixels a window's picture is drawn into where the program draws it itself (a Wayland
// buffer in shared memory, the window's own surface on X11), and the black bars around it.
#pragma once

#include <cstdint>

#include "display/window/window_scaling.h"

namespace zorblane {

// Where the next picture is drawn: XRGB pixels, rows pitch_bytes apart.
struct SurfaceCanvas {
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0, pitch_bytes = 0;
    // Whether what is there cannot be kept: a new buffer, with nothing in it yet, or one the
    // display no longer shows as it was (exposed); the bars are drawn again, and all of it sent.
    bool fresh = false;
};

// Paints black everything of the canvas outside the picture, and nothing inside it.
void paint_bars(const SurfaceCanvas& canvas, const WindowRect& picture);

// The picture's first pixel on the canvas.
std::uint32_t* corner_of(const SurfaceCanvas& canvas, const WindowRect& picture);

}  // namespace zorblane
