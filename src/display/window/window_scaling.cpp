// SPDX-License-Identifier: GPL-2.0-or-later
// Where the picture goes in a window, and the window's first size.
#include "display/window/window_scaling.h"

#include <algorithm>

namespace zorblane {

WindowRect picture_rect(int window_width, int window_height) {
    int width = window_width, height = window_width * 3 / 4;
    if (height > window_height) {
        height = window_height;
        width = window_height * 4 / 3;
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}

WindowRect initial_window(int desktop_width, int desktop_height) {
    int width = 960, height = 720;
    if (desktop_width > 0 && desktop_height > 0) {
        const int fit_width = desktop_width * 9 / 10, fit_height = desktop_height * 9 / 10;
        if (width > fit_width || height > fit_height) {
            width = std::min(fit_width, fit_height * 4 / 3);
            height = width * 3 / 4;
        }
    }
    return {0, 0, width, height};
}

}  // namespace zorblane
