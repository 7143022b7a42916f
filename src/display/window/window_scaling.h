// SPDX-License-Identifier: GPL-2.0-or-later
// Where the picture goes in a window of any size: the 4:3 shape of the monitor, centred, with
// black bars where the shape does not fill the window.
#pragma once

namespace zorblane {

struct WindowRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// What a drawing path sends: only what changed (the picture's rectangle, or its changed parts), or
// the whole window again with its bars (after the window was exposed, resized or shown again).
enum class Repaint { changes, whole_window };

// The picture's rectangle in a window of this size.
WindowRect picture_rect(int window_width, int window_height);

// The window's first place and size in the desktop's work area (what panels leave free; 0 x 0
// when unknown, then 960 x 720 at no particular place): the largest whole-number scale of the
// picture at 4:3 that fits with a window manager's frame, centred, and moved on by the number of
// the program's windows already open.
WindowRect initial_window(const WindowRect& work_area, int windows_already_open = 0);

}  // namespace zorblane
