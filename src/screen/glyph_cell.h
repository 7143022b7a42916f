// SPDX-License-Identifier: GPL-2.0-or-later
// One character cell on a graphics screen: each glyph row is eight pixels, its bits expanded to
// byte masks and written in one go.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zorblane {

// For each glyph row, the eight pixels as byte masks in memory order: bit 7, the leftmost pixel,
// comes first (x86-64 is little-endian, so the first byte is the lowest).
inline constexpr std::array<std::uint64_t, 256> glyph_byte_masks = [] {
    std::array<std::uint64_t, 256> table{};
    for (std::uint64_t bits = 0; bits < 256; ++bits) {
        for (int x = 0; x < 8; ++x) {
            if ((bits >> (7 - x)) & 1) table[bits] |= std::uint64_t{0xFF} << (8 * x);
        }
    }
    return table;
}();

// Glyph pixels in the attribute, the others 0; colour holds the attribute in every byte.
inline void draw_glyph(std::uint8_t* cell, std::size_t pitch, const std::uint8_t* glyph, int height,
                       std::uint64_t colour) {
    for (int y = 0; y < height; ++y, cell += pitch) {
        const std::uint64_t pixels = glyph_byte_masks[glyph[y]] & colour;
        std::memcpy(cell, &pixels, sizeof pixels);
    }
}

}  // namespace zorblane
