// The line rule, stepped with an integer error term instead of a division per pixel. The demo
// draws a dozen lines a frame, so this is the program's innermost loop.
#include "screen/line.h"

#include <array>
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
// is the quotient of a division by 4n done as a multiplication by the rounded-up reciprocal
// ceil(2^40 / 4n), exact for numerators below 2^22 and 4n below 2^12 (any line on a 640 x 480
// screen). The product grows by the same amount each pixel, a one-cycle chain where the stepped
// version's compare-and-subtract costs several.
constexpr int shift = 40;
constexpr std::uint64_t longest = 640;  // major extent of the longest line on a 640 x 480 screen

// ceil(2^40 / 4n) for each major extent n, so that no line pays for a division.
const std::array<std::uint64_t, longest + 1>& reciprocals() {
    static const auto table = [] {
        std::array<std::uint64_t, longest + 1> values{};
        for (std::uint64_t n = 1; n <= longest; ++n)
            values[n] = ((std::uint64_t{1} << shift) + 4 * n - 1) / (4 * n);
        return values;
    }();
    return table;
}

// minor(k) = (numerator(k) * reciprocal) >> 40 with numerator(k) = 4km + 3n; the product grows by
// 4m * reciprocal a pixel. Along x the minor step is a row (up or down), along y one column.
template <bool along_x>
void step_line(std::uint8_t* pixel, std::uint64_t n, std::uint64_t m, long major_step,
               long row_step, std::uint8_t attribute) {
    const std::uint64_t reciprocal =
        n <= longest ? reciprocals()[n] : ((std::uint64_t{1} << shift) + 4 * n - 1) / (4 * n);
    const std::uint64_t increment = 4 * m * reciprocal;
    std::uint64_t product = 3 * n * reciprocal;
#pragma GCC unroll 4
    for (std::uint64_t k = 0; k <= n; ++k, product += increment, pixel += major_step) {
        const auto minor = static_cast<long>(product >> shift);
        if constexpr (along_x) {
            pixel[minor * row_step] = attribute;
        } else {
            pixel[minor] = attribute;
        }
    }
}

void draw_line_on_screen(std::uint8_t* pixels, long pitch, int x1, int y1, int x2, int y2,
                         std::uint8_t attribute) {
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const long dx = x2 - x1;
    const long dy = std::abs(y2 - y1);
    const long y_step = y2 < y1 ? -pitch : pitch;
    std::uint8_t* start = pixels + static_cast<long>(y1) * pitch + x1;
    if (dx > dy) {
        step_line<true>(start, static_cast<std::uint64_t>(dx), static_cast<std::uint64_t>(dy), 1,
                        y_step, attribute);
    } else if (dy > 0) {
        step_line<false>(start, static_cast<std::uint64_t>(dy), static_cast<std::uint64_t>(dx),
                         y_step, 1, attribute);
    } else {
        *start = attribute;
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
