// SPDX-License-Identifier: GPL-2.0-or-later
// What one frame of an animated GIF must hold to turn the picture on show into the next, so that
// the file stays lossless and as small as an optimiser makes it: the smallest rectangle around
// the pixels whose colour changes (by colour, so a palette change is seen where it shows and
// nowhere else), a palette of only the colours it needs, and, where that is shorter, the
// unchanged pixels inside the rectangle left transparent. Each frame is drawn over the last one
// ("do not dispose"), which therefore must be on show whole when the next is made.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "display/recording/gif_writer.h"
#include "screen/indexed_image.h"

namespace zorblane {

struct GifImage {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<Rgb8> palette;  // a power of two from 2 to 256 entries
    std::optional<int> transparent;
    std::vector<std::uint8_t> data;  // the image's block: descriptor, palette and LZW data
};

// Whether two pictures of the same size show the same colour at every pixel.
bool looks_the_same(const IndexedImage& first, const IndexedImage& second);

// The image that, drawn over shown, makes next; the whole of next when nothing is on show.
// Nothing when shown already looks like next. The pictures are of the same size.
std::optional<GifImage> gif_image(const IndexedImage* shown, const IndexedImage& next,
                                  GifImageEncoder& encoder);

}  // namespace zorblane
