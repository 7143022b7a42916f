// SPDX-License-Identifier: GPL-2.0-or-later
// The VGA BIOS's default palettes.
#include "screen/palette.h"

namespace zorblane {
namespace {

constexpr std::array<Rgb6, 16> ega_colours = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

constexpr std::array<std::uint8_t, 16> greys = {0,  5,  8,  11, 14, 17, 20, 24,
                                                28, 32, 36, 40, 45, 50, 56, 63};

// Each band walks the colour wheel from blue through magenta, red, yellow and green back to blue,
// one component moving at a time through five levels, low to high.
using Levels = std::array<std::uint8_t, 5>;
constexpr std::array<Levels, 9> bands = {{
    {0, 16, 31, 47, 63},
    {31, 39, 47, 55, 63},
    {45, 49, 54, 58, 63},  // high intensity
    {0, 7, 14, 21, 28},
    {14, 17, 21, 24, 28},
    {20, 22, 24, 26, 28},  // low intensity
    {0, 4, 8, 12, 16},
    {8, 10, 12, 14, 16},
    {11, 12, 13, 15, 16},  // very low intensity
}};

Palette make_palette_256() {
    Palette palette{};
    int at = 0;
    for (const Rgb6& colour : ega_colours) palette[at++] = colour;
    for (std::uint8_t grey : greys) palette[at++] = {grey, grey, grey};
    for (const Levels& level : bands) {
        const std::uint8_t low = level[0], high = level[4];
        for (int i = 0; i < 4; ++i) palette[at++] = {level[i], low, high};  // red rises
        for (int i = 4; i > 0; --i) palette[at++] = {high, low, level[i]};  // blue falls
        for (int i = 0; i < 4; ++i) palette[at++] = {high, level[i], low};  // green rises
        for (int i = 4; i > 0; --i) palette[at++] = {level[i], high, low};  // red falls
        for (int i = 0; i < 4; ++i) palette[at++] = {low, high, level[i]};  // blue rises
        for (int i = 4; i > 0; --i) palette[at++] = {low, level[i], high};  // green falls
    }
    return palette;  // the last 8 stay black
}

Palette make_palette_16() {
    Palette palette{};
    for (int i = 0; i < 16; ++i) palette[i] = ega_colours[i];
    return palette;
}

}  // namespace

const Palette& default_palette_256() {
    static const Palette palette = make_palette_256();
    return palette;
}

const Palette& default_palette_16() {
    static const Palette palette = make_palette_16();
    return palette;
}

}  // namespace zorblane
