// SPDX-License-Identifier: GPL-2.0-or-later
// The one rule by which every display fits the picture into its space: the 4:3 shape of a VGA
// monitor whatever the mode's pixel count, as large as fits in whole units (a window's or the
// page's pixels, a terminal's cells), and a whole-number enlargement of 320 x 240 instead where
// that loses at most 1/32 of the width. web/picture_fit.js is the page's copy of it; a test
// holds the two to the same answers.
#pragma once

namespace zorblane {

struct FittedSize {
    int width = 1, height = 1;  // in units
    friend bool operator==(const FittedSize&, const FittedSize&) = default;
};

// The picture's size inside an area of width x height units, each unit_width x unit_height
// pixels (1 x 1 where the units are pixels): never more than the area, never less than one unit
// each way, the shape off 4:3 by at most half a unit.
FittedSize fit_picture(int width, int height, int unit_width = 1, int unit_height = 1);

}  // namespace zorblane
