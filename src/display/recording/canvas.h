// SPDX-License-Identifier: GPL-2.0-or-later
// The 640 x 400 picture that animated recordings share for every mode, so one file can hold the
// text screens and the graphics screen: 320 x 200 pixels doubled each way, text in 8 x 16 cells
// (40-column text with its pixels doubled across), 640 x 480 rows scaled to 400.
#pragma once

#include "screen/indexed_image.h"
#include "screen/screen_view.h"
#include "screen/text_raster.h"

namespace zorblane {

inline constexpr int canvas_width = text_image_width(CharacterWidth::eight_dots);
inline constexpr int canvas_height = text_image_height;

IndexedImage canvas_of(const ScreenView& screen);
// The same into an image whose storage is reused: a recorder that keeps one spare picture clears
// and allocates none of its 256 KB each present.
void canvas_of(const ScreenView& screen, IndexedImage& into);

}  // namespace zorblane
