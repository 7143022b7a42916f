// SPDX-License-Identifier: GPL-2.0-or-later
// The DAC palette: 256 attributes, each a colour of 6-bit red, green and blue, with the default
// contents a mode switch loads.
#pragma once

#include <array>
#include <cstdint>

namespace zorblane {

struct Rgb6 {
    std::uint8_t red = 0, green = 0, blue = 0;  // each 0-63
    friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

// A colour as the monitor shows it, each component 0-255.
struct Rgb8 {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

using Palette = std::array<Rgb6, 256>;

// The BIOS's 256-colour table: 16 EGA colours, 16 greys, nine bands of 24 hues, 8 black.
const Palette& default_palette_256();

// The 16 colours of the text modes and the 640 x 480 mode in attributes 0-15, the rest black.
const Palette& default_palette_16();

// A 6-bit component on the 0-255 scale, 63 giving 255. The scale is strictly increasing, so two
// palettes are equal exactly when their 8-bit colours are.
constexpr std::uint8_t scale_6_to_8(std::uint8_t value) {
    return static_cast<std::uint8_t>((value * 255 + 31) / 63);
}

// Looked up rather than worked out: the pulse converts two entries every frame.
inline constexpr std::array<std::uint8_t, 64> scaled_6_to_8 = [] {
    std::array<std::uint8_t, 64> table{};
    for (std::uint8_t value = 0; value < 64; ++value) table[value] = scale_6_to_8(value);
    return table;
}();

constexpr Rgb8 to_rgb8(Rgb6 colour) {
    return {scaled_6_to_8[colour.red & 63], scaled_6_to_8[colour.green & 63],
            scaled_6_to_8[colour.blue & 63]};
}

// The DAC's output: every entry of a palette as the monitor shows it.
using ColourTable = std::array<Rgb8, 256>;

}  // namespace zorblane
