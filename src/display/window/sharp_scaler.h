// SPDX-License-Identifier: GPL-2.0-or-later
// Sharp-bilinear scaling done on the processor, with the palette applied in the same pass: the
// picture is enlarged by whole numbers with nearest-neighbour pixels and only the remaining
// fraction is interpolated, so no row or column comes out thicker than its neighbours and edges
// stay crisp. Separable: each source row is widened once, then each output row is a copy of one
// widened row or a blend of two.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "screen/palette.h"

namespace zorblane {

class SharpScaler {
  public:
    // Scales width x height indexed pixels to out_width x out_height ARGB pixels at out.
    void scale(const std::uint8_t* pixels, int width, int height, std::span<const Rgb8> palette,
               std::uint32_t* out, int out_width, int out_height, int out_pitch_bytes);

  private:
    struct Tap {
        int first, second;     // source indices
        std::uint32_t weight;  // of the second, 0 to 256
    };
    static std::vector<Tap> taps(int source, int target);
    void prepare(int width, int height, int out_width, int out_height);

    int width_ = 0, height_ = 0, out_width_ = 0, out_height_ = 0;
    std::vector<Tap> across_, down_;
    std::vector<std::uint32_t> widened_;  // height rows of out_width pixels
};

}  // namespace zorblane
