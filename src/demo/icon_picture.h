// SPDX-License-Identifier: GPL-2.0-or-later
// The program's icon: the first frame of the pyramid as the demo draws it on the 320 x 200
// screen, cropped to a square round the pyramid and scaled to an icon's size. The installed
// icons and the window's icon are both made from it.
#pragma once

#include "screen/indexed_image.h"

namespace zorblane {

// The side of the square of the screen the icon shows: an icon of this size copies it pixel for
// pixel, larger ones repeat pixels, smaller ones keep the lines one pixel wide and unfaded.
inline constexpr int icon_crop_side = 128;

// The icon at size x size pixels (size at least 1), in the screen's 256 colours; opaque, with the
// screen's black kept.
IndexedImage icon_image(int size);

}  // namespace zorblane
