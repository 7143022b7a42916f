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

WindowRect initial_window(int desktop_width, int desktop_height) {
    int width = 960, height = 720;
    if (desktop_width > 0 && desktop_height > 0) {
        // What fits nine tenths of the desktop, by the picture's own rule.
        const FittedSize size = fit_picture(std::min(width, desktop_width * 9 / 10),
                                            std::min(height, desktop_height * 9 / 10));
        width = size.width;
        height = size.height;
    }
    return {0, 0, width, height};
}

}  // namespace zorblane
