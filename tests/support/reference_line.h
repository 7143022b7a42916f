// SPDX-License-Identifier: GPL-2.0-or-later
// An independent statement of the line rule for tests: the pixels of a line as a set, found by
// counting how many quarter-pixel thresholds the true line has passed at each major step.
#pragma once

#include <set>
#include <utility>

namespace zorblane::testing {

using PixelSet = std::set<std::pair<int, int>>;  // (x, y)

PixelSet reference_line(int x1, int y1, int x2, int y2);

}  // namespace zorblane::testing
