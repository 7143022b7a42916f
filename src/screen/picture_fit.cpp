// SPDX-License-Identifier: GPL-2.0-or-later
// The fitting rule in whole numbers, so that the page's script, whose numbers are doubles, gets
// exactly the same sizes.
#include "screen/picture_fit.h"

#include <algorithm>

namespace zorblane {
namespace {

// numerator / denominator to the nearest whole number, halves up, for positive values.
long long rounded(long long numerator, long long denominator) {
    return (2 * numerator + denominator) / (2 * denominator);
}

}  // namespace

FittedSize fit_picture(int width, int height, int unit_width, int unit_height) {
    const long long area_width = std::max(width, 1), area_height = std::max(height, 1);
    const long long across = std::max(unit_width, 1), down = std::max(unit_height, 1);
    // As tall as the area, or as wide where that would be too wide; the other side rounded to
    // the nearest unit, which keeps the shape closest to 4:3.
    long long fit_width = rounded(4 * area_height * down, 3 * across), fit_height = area_height;
    if (fit_width > area_width) {
        fit_width = area_width;
        fit_height = std::min(area_height, rounded(3 * area_width * across, 4 * down));
    }
    fit_width = std::max(fit_width, 1LL);
    fit_height = std::max(fit_height, 1LL);
    // 320 x 240 enlarged k times is exactly 4:3 and gives every column of a 320-pixel mode the
    // same width (k) with nothing to smooth across; it is worth a slightly smaller picture (a
    // border of at most 1/64 each side) but no more, and only where it is whole units.
    const long long scale = std::min(area_width * across / 320, area_height * down / 240);
    if (scale >= 1 && 320 * scale % across == 0 && 240 * scale % down == 0 &&
        32 * 320 * scale >= 31 * fit_width * across) {
        return {static_cast<int>(320 * scale / across), static_cast<int>(240 * scale / down)};
    }
    return {static_cast<int>(fit_width), static_cast<int>(fit_height)};
}

}  // namespace zorblane
