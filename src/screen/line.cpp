// The line rule, stepped with an integer error term instead of a division per pixel.
#include "screen/line.h"

#include <cstdlib>
#include <utility>

namespace zorblane {

void draw_line(Framebuffer& screen, int x1, int y1, int x2, int y2, std::uint8_t attribute) {
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int dx = x2 - x1;
    const int dy = std::abs(y2 - y1);
    const int y_step = y2 < y1 ? -1 : 1;
    const bool x_major = dx > dy;
    const long n = x_major ? dx : dy;
    const long m = x_major ? dy : dx;
    if (n == 0) {
        screen.set(x1, y1, attribute);
        return;
    }
    // minor(k) = floor((4km + 3n) / 4n): keep the remainder of that numerator against 4n and
    // step the minor coordinate each time it overflows.
    const long denominator = 4 * n;
    long remainder = 3 * n;
    int x = x1, y = y1;
    for (long k = 0; k <= n; ++k) {
        screen.set(x, y, attribute);
        remainder += 4 * m;
        const bool minor_steps = remainder >= denominator;
        if (minor_steps) remainder -= denominator;
        if (x_major) {
            ++x;
            if (minor_steps) y += y_step;
        } else {
            y += y_step;
            if (minor_steps) ++x;
        }
    }
}

}  // namespace zorblane
