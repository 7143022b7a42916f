// SPDX-License-Identifier: GPL-2.0-or-later
// The line rule twice: draw_line_plain steps it with an integer error term, for any end points;
// draw_line's fast path, for lines wholly on screen, multiplies by an exact reciprocal and
// carries, one run a row along x and one pixel a row along y. The demo draws a dozen lines a
// frame, so this is the program's innermost loop.
#include "screen/line.h"

#include <array>
#include <cstdlib>
#include <cstring>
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

// Both ends on the screen, so every pixel is: no checks. Divisions by 4n (or 4m) are done as a
// multiplication by the rounded-up reciprocal ceil(2^40 / 4n) and a shift, exact for numerators
// below 2^22 and divisors below 2^12 (any line on a 640 x 480 screen). The product grows by the
// same amount each step, a one-cycle chain where the stepped version's compare-and-subtract
// costs several.
constexpr int shift = 40;
constexpr std::uint64_t longest = 640;  // major extent of the longest line on a 640 x 480 screen

constexpr std::uint64_t exact_reciprocal(std::uint64_t divisor) {
    return ((std::uint64_t{1} << shift) + divisor - 1) / divisor;
}

// ceil(2^40 / 4n) for each extent n, so that no line pays for a division.
constexpr auto reciprocals = [] {
    std::array<std::uint64_t, longest + 1> values{};
    for (std::uint64_t extent = 1; extent <= longest; ++extent)
        values[extent] = exact_reciprocal(4 * extent);
    return values;
}();

std::uint64_t reciprocal_of_four_times(std::uint64_t n) {
    return n <= longest ? reciprocals[n] : exact_reciprocal(4 * n);
}

// length (at least 1) bytes of one row from start, a run of a line along x: two stores of 1, 2, 4
// or 8 bytes that may overlap each other but never leave the run. The short runs of steep lines
// are the common ones, so they are told apart first; runs longer than 16 are rare.
void fill_span(std::uint8_t* start, std::uint64_t length, std::uint8_t attribute) {
    const std::uint64_t bytes = 0x0101010101010101ull * attribute;
    if (length < 4) {
        if (length >= 2) {
            std::memcpy(start, &bytes, 2);
            std::memcpy(start + length - 2, &bytes, 2);
        } else {
            *start = attribute;
        }
    } else if (length <= 8) {
        std::memcpy(start, &bytes, 4);
        std::memcpy(start + length - 4, &bytes, 4);
    } else if (length <= 16) {
        std::memcpy(start, &bytes, 8);
        std::memcpy(start + length - 8, &bytes, 8);
    } else {
        std::memset(start, attribute, length);
    }
}

// Along x the line is m + 1 runs, one a row. Pixel k is on row floor((4km + 3n) / 4n), so row t
// (t = 1 ... m) starts at the first k with 4km + 3n >= 4nt: k = ceil((4t - 3)n / 4m), the whole
// part of a product growing by 4n * ceil(2^40 / 4m) a row. As for lines along y (below), its
// fraction bits are kept at the top of a word: a run is the increment's whole part long, one more
// on a carry.
void step_along_x(std::uint8_t* start, std::uint64_t n, std::uint64_t m, long row_step,
                  std::uint8_t attribute) {
    if (m == 0) {
        fill_span(start, n + 1, attribute);
        return;
    }
    const std::uint64_t reciprocal = reciprocal_of_four_times(m);
    // ceil(a / 4m) = floor((a + 4m - 1) / 4m), for a = (4t - 3)n.
    const std::uint64_t product = (n + 4 * m - 1) * reciprocal;
    const std::uint64_t increment = 4 * n * reciprocal;
    std::uint64_t fraction = product << (64 - shift);
    const std::uint64_t fraction_step = increment << (64 - shift);
    const std::uint64_t whole_step = increment >> shift;
    std::uint64_t length = product >> shift, drawn = 0;
    for (std::uint64_t t = 0; t < m; ++t) {
        fill_span(start, length, attribute);
        drawn += length;
        start += row_step + static_cast<long>(length);
        fraction += fraction_step;
        length = whole_step + (fraction < fraction_step);  // the carry
    }
    fill_span(start, n + 1 - drawn, attribute);
}

// Along y one pixel a row, in column floor((4km + 3n) / 4n), the whole part of the product. Only
// the product's 40 fraction bits are kept, at the top of a word, so that the carry out of adding
// the increment's is the column's step: a store, an add and an add-with-carry a pixel. The whole
// part starts at 0 (3n * ceil(2^40 / 4n) < 2^40) and the increment's is 0, or 1 for a diagonal.
void step_along_y(std::uint8_t* start, std::uint64_t n, std::uint64_t m, long row_step,
                  std::uint8_t attribute) {
    const std::uint64_t reciprocal = reciprocal_of_four_times(n);
    const std::uint64_t increment = 4 * m * reciprocal;
    std::uint64_t fraction = (3 * n * reciprocal) << (64 - shift);
    const std::uint64_t fraction_step = increment << (64 - shift);
    const long stride = row_step + static_cast<long>(increment >> shift);
    long offset = 0;  // an offset, not a pointer: after the last pixel it points nowhere
#pragma GCC unroll 4
    for (std::uint64_t count = n + 1; count != 0; --count) {
        start[offset] = attribute;
        fraction += fraction_step;
        offset += stride + (fraction < fraction_step);  // the carry
    }
}

void draw_line_on_screen(std::uint8_t* pixels, long pitch, int x1, int y1, int x2, int y2,
                         std::uint8_t attribute) {
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const auto dx = static_cast<std::uint64_t>(x2 - x1);
    const auto dy = static_cast<std::uint64_t>(std::abs(y2 - y1));
    const bool upward = y2 < y1;
    std::uint8_t* start = pixels + static_cast<long>(y1) * pitch + x1;
    if (dx > dy) {
        step_along_x(start, dx, dy, upward ? -pitch : pitch, attribute);
    } else {
        step_along_y(start, dy, dx, upward ? -pitch : pitch, attribute);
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
