// SPDX-License-Identifier: GPL-2.0-or-later
// The line rule restated: from the end with the smaller x (the first point for equal x), the
// minor coordinate has moved t steps once the true line k * m / n is at least t - 3/4.
#include "support/reference_line.h"

#include <cstdlib>

namespace zorblane::testing {

PixelSet reference_line(int x1, int y1, int x2, int y2) {
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int dx = x2 - x1, dy = y2 - y1;
    const bool along_x = dx > std::abs(dy);
    const int n = along_x ? dx : std::abs(dy);
    const int m = along_x ? std::abs(dy) : dx;
    PixelSet pixels;
    for (int k = 0; k <= n; ++k) {
        int moved = 0;
        for (int t = 1; t <= m; ++t) {
            if (4 * k * m >= (4 * t - 3) * n) ++moved;
        }
        if (along_x) {
            pixels.insert({x1 + k, y1 + (dy < 0 ? -moved : moved)});
        } else {
            pixels.insert({x1 + moved, y1 + (dy < 0 ? -k : k)});
        }
    }
    return pixels;
}

}  // namespace zorblane::testing
