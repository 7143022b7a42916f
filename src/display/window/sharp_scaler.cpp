// SPDX-License-Identifier: GPL-2.0-or-later
// The processor's sharp-bilinear scaler.
#include "display/window/sharp_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zorblane {
namespace {

// The weighted mean of two opaque colours, weight (of b) 0 to 256; for a row's pixels, one at a
// time, most of them alike.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
    if (weight == 0 || a == b) return a;
    const std::uint32_t keep = 256 - weight;
    // Red and blue share one multiplication: each product is at most 255 * 256, which fits in 16
    // bits, so blue cannot run into red, nor red out of the word. The mask drops the fractions
    // left by the shift.
    const std::uint32_t red_blue =
        (((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight) >> 8) & 0xFF00FF;
    const std::uint32_t green = (((a & 0x00FF00) * keep + (b & 0x00FF00) * weight) >> 8) & 0x00FF00;
    return 0xFF000000u | red_blue | green;
}

// The same for two whole rows, byte by byte in 16 bits (a * keep + b * weight is at most 255 *
// 256), which vectorises to packed 16-bit multiplies; the opaque alpha byte stays 255.
void blend_rows(const std::uint32_t* first, const std::uint32_t* second, std::uint32_t weight,
                std::uint32_t* out, int pixels) {
    const auto* a = reinterpret_cast<const std::uint8_t*>(first);
    const auto* b = reinterpret_cast<const std::uint8_t*>(second);
    auto* target = reinterpret_cast<std::uint8_t*>(out);
    const auto w = static_cast<std::uint16_t>(weight);
    const auto keep = static_cast<std::uint16_t>(256 - weight);
    const std::size_t bytes = static_cast<std::size_t>(pixels) * sizeof(std::uint32_t);
    for (std::size_t i = 0; i < bytes; ++i)
        target[i] =
            static_cast<std::uint8_t>(static_cast<std::uint16_t>(a[i] * keep + b[i] * w) >> 8);
}

// One source row repeated whole-number times: the count known to the compiler for the usual
// factors, so that each pixel is a few stores.
template <int repeat>
void repeat_row(const std::uint8_t* source, int width, const std::uint32_t* colours,
                std::uint32_t* row) {
    for (int x = 0; x < width; ++x, row += repeat) {
        const std::uint32_t colour = colours[source[x]];
        for (int copy = 0; copy < repeat; ++copy) row[copy] = colour;
    }
}

void repeat_row(const std::uint8_t* source, int width, const std::uint32_t* colours,
                std::uint32_t* row, int repeat) {
    switch (repeat) {
        case 1:
            return repeat_row<1>(source, width, colours, row);
        case 2:
            return repeat_row<2>(source, width, colours, row);
        case 3:
            return repeat_row<3>(source, width, colours, row);
        case 4:
            return repeat_row<4>(source, width, colours, row);
        case 5:
            return repeat_row<5>(source, width, colours, row);
        case 6:
            return repeat_row<6>(source, width, colours, row);
        case 8:
            return repeat_row<8>(source, width, colours, row);
        case 9:
            return repeat_row<9>(source, width, colours, row);
        case 12:
            return repeat_row<12>(source, width, colours, row);
        default:
            for (int x = 0; x < width; ++x, row += repeat)
                std::fill_n(row, repeat, colours[source[x]]);
    }
}

}  // namespace

// Along one axis: the picture prescaled by k = floor(target / source) is sampled bilinearly at
// each target pixel's centre; a prescaled texel i belongs to source pixel i / k.
std::vector<SharpScaler::Tap> SharpScaler::taps(int source, int target) {
    // From 2 to 5 pixels k is 2 and prescaled 4. The positions are -0.1, 0.7, 1.5, 2.3 and 3.1,
    // giving source pixels 0, 0, an even mix (weight 128), 1 and 1. When shrinking, k stays 1.
    // Source must be above zero, as it divides.
    const int k = std::max(1, target / source);
    const int prescaled = source * k;
    std::vector<Tap> result(static_cast<std::size_t>(target));
    for (int u = 0; u < target; ++u) {
        const double position = (u + 0.5) * prescaled / target - 0.5;
        // The first centres can lie before texel 0 and the last beyond the final one; clamping
        // repeats the edge pixel instead of reading outside the picture.
        const int texel = std::clamp(static_cast<int>(std::floor(position)), 0, prescaled - 1);
        const int next = std::min(texel + 1, prescaled - 1);
        const double fraction = std::clamp(position - texel, 0.0, 1.0);
        Tap& tap = result[static_cast<std::size_t>(u)];
        tap.first = texel / k;
        tap.second = next / k;
        tap.weight =
            tap.first == tap.second ? 0 : static_cast<std::uint32_t>(std::lround(fraction * 256));
        // A fraction just under 1 can round to 256. Such a tap becomes its second pixel alone, so
        // weights stay below 256 and scale can take its shortcut for weight 0.
        if (tap.weight == 256) {
            tap.first = tap.second;
            tap.weight = 0;
        }
    }
    return result;
}

void SharpScaler::prepare(int width, int height, int out_width, int out_height) {
    if (width == width_ && height == height_ && out_width == out_width_ &&
        out_height == out_height_)
        return;
    width_ = width;
    height_ = height;
    out_width_ = out_width;
    out_height_ = out_height;
    across_ = taps(width, out_width);
    down_ = taps(height, out_height);
    // As wide as the target but only as tall as the source, since the downward pass comes second.
    widened_.assign(static_cast<std::size_t>(out_width) * height, 0);
}

void SharpScaler::scale(const std::uint8_t* pixels, int width, int height,
                        std::span<const Rgb8> palette, std::uint32_t* out, int out_width,
                        int out_height, int out_pitch_bytes) {
    prepare(width, height, out_width, out_height);
    std::uint32_t colours[256] = {};
    for (std::size_t i = 0; i < palette.size() && i < 256; ++i) {
        const Rgb8& colour = palette[i];
        colours[i] = 0xFF000000u | (std::uint32_t{colour.red} << 16) |
                     (std::uint32_t{colour.green} << 8) | colour.blue;
    }
    // A width that is a whole multiple needs no taps: each pixel is repeated.
    const int repeat = out_width % width == 0 ? out_width / width : 0;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = pixels + static_cast<std::size_t>(y) * width;
        std::uint32_t* row = widened_.data() + static_cast<std::size_t>(y) * out_width;
        if (repeat > 0) {
            repeat_row(source, width, colours, row, repeat);
            continue;
        }
        for (int x = 0; x < out_width; ++x) {
            const Tap& tap = across_[static_cast<std::size_t>(x)];
            row[x] = blend(colours[source[tap.first]], colours[source[tap.second]], tap.weight);
        }
    }
    for (int y = 0; y < out_height; ++y) {
        const Tap& tap = down_[static_cast<std::size_t>(y)];
        auto* target = reinterpret_cast<std::uint32_t*>(
            reinterpret_cast<char*>(out) + static_cast<std::ptrdiff_t>(y) * out_pitch_bytes);
        const std::uint32_t* first =
            widened_.data() + static_cast<std::size_t>(tap.first) * out_width;
        if (tap.weight == 0) {
            std::memcpy(target, first, static_cast<std::size_t>(out_width) * sizeof(std::uint32_t));
            continue;
        }
        const std::uint32_t* second =
            widened_.data() + static_cast<std::size_t>(tap.second) * out_width;
        blend_rows(first, second, tap.weight, target, out_width);
    }
}

}  // namespace zorblane
