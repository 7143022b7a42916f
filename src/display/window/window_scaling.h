// SPDX-License-Identifier: GPL-2.0-or-later
// Where the picture goes in a window of any size: the 4:3 shape of the monitor, centred, with
// black bars where the shape does not fill the window.
#pragma once

namespace zorblane {

struct WindowRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// The picture's rectangle in a window of this size.
WindowRect picture_rect(int window_width, int window_height);

// The window's first size: about three times the 320 x 200 picture at 4:3, or what fits the
// desktop (0 x 0 when unknown).
WindowRect initial_window(int desktop_width, int desktop_height);

}  // namespace zorblane
