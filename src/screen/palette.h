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

using Palette = std::array<Rgb6, 256>;

// The BIOS's 256-colour table: 16 EGA colours, 16 greys, nine bands of 24 hues, 8 black.
const Palette& default_palette_256();

// The 16 colours of the text modes and the 640 x 480 mode in attributes 0-15, the rest black.
const Palette& default_palette_16();

// A 6-bit component on the 0-255 scale, 63 giving 255.
constexpr std::uint8_t scale_6_to_8(std::uint8_t value) {
    return static_cast<std::uint8_t>((value * 255 + 31) / 63);
}

}  // namespace zorblane
