// The line rule, stepped with an integer error term instead of a division per pixel. The demo
// draws a dozen lines a frame, so this is the program's innermost loop.
#include "screen/line.h"

#include <cstdlib>
#include <utility>

namespace zorblane {

void draw_line_plain(Framebuffer& screen, int x1, int y1, int x2, int y2, std::uint8_t attribute) {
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

namespace {

// Both ends on the screen, so every pixel is: no checks. The minor offset floor((4km + 3n) / 4n)
// is worked out for each pixel on its own, the division done as a multiplication by a rounded-up
// reciprocal: with numerators below 2^22 and 4n below 2^12 (lines on a 640 x 480 screen at
// most) ceil(2^40 / 4n) gives the exact quotient. Independent pixels keep the loop free of the
// chain through the error term that bounds the stepped version.
void draw_line_on_screen(std::uint8_t* pixels, long pitch, int x1, int y1, int x2, int y2, std::uint8_t attribute) {
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const long dx = x2 - x1;
    const long dy = std::abs(y2 - y1);
    const long y_step = y2 < y1 ? -pitch : pitch;
    const bool x_major = dx > dy;
    const std::uint64_t n = static_cast<std::uint64_t>(x_major ? dx : dy);
    const std::uint64_t m = static_cast<std::uint64_t>(x_major ? dy : dx);
    const long major_step = x_major ? 1 : y_step;
    const long minor_step = x_major ? y_step : 1;
    std::uint8_t* start = pixels + static_cast<long>(y1) * pitch + x1;
    if (n == 0) {
        *start = attribute;
        return;
    }
    constexpr int shift = 40;
    const std::uint64_t reciprocal = ((std::uint64_t{1} << shift) + 4 * n - 1) / (4 * n);
    for (std::uint64_t k = 0; k <= n; ++k) {
        const auto minor = static_cast<long>(((4 * m * k + 3 * n) * reciprocal) >> shift);
        start[static_cast<long>(k) * major_step + minor * minor_step] = attribute;
    }
}

}  // namespace

void draw_line(Framebuffer& screen, int x1, int y1, int x2, int y2, std::uint8_t attribute) {
    if (screen.contains(x1, y1) && screen.contains(x2, y2)) {
        draw_line_on_screen(screen.data(), screen.width(), x1, y1, x2, y2, attribute);
    } else {
        draw_line_plain(screen, x1, y1, x2, y2, attribute);
    }
}

}  // namespace zorblane
