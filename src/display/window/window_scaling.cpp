// SPDX-License-Identifier: GPL-2.0-or-later
// Where the picture goes in a window, and the window's first size.
#include "display/window/window_scaling.h"

#include <algorithm>

#include "screen/picture_fit.h"

namespace zorblane {

WindowRect picture_rect(int window_width, int window_height) {
    const FittedSize size = fit_picture(window_width, window_height);
    return {(window_width - size.width) / 2, (window_height - size.height) / 2, size.width,
            size.height};
}

WindowRect initial_window(const WindowRect& work_area, int windows_already_open) {
    // Room for a window manager's frame and title bar around the window's own size.
    constexpr int frame_width = 16, frame_height = 48;
    if (work_area.width <= 0 || work_area.height <= 0) return {0, 0, 960, 720};
    // The largest whole-number scale of the picture at 4:3 (320 x 240) that fits, at least one.
    const int scale = std::max(1, std::min((work_area.width - frame_width) / 320,
                                           (work_area.height - frame_height) / 240));
    const int width = 320 * scale, height = 240 * scale;
    // Centred in the work area; each window of the program already open moves a new one down and
    // to the right, as far as the area leaves room, so that none opens exactly over another.
    const int room_x = std::max(0, work_area.width - width - frame_width);
    const int room_y = std::max(0, work_area.height - height - frame_height);
    const int step = 32 * windows_already_open;
    const int x = std::min(room_x, room_x / 2 + step), y = std::min(room_y, room_y / 2 + step);
    return {work_area.x + x, work_area.y + y, width, height};
}

}  // namespace zorblane
