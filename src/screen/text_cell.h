// SPDX-License-Identifier: GPL-2.0-or-later
// A text cell as the adapter's attribute logic scans it out: the character, its foreground and
// background colours and whether it blinks. The attribute byte behind it (foreground in bits 0-3,
// background in bits 4-6, blink in bit 7) is decoded here and nowhere else.
#pragma once

#include <cstdint>

#include "screen/text_grid.h"

namespace zorblane {

enum class Blink { steady, blinking };

struct TextCell {
    std::uint8_t character = 32;
    std::uint8_t foreground = 7;  // 0-15
    std::uint8_t background = 0;  // 0-7
    Blink blink = Blink::steady;
    friend bool operator==(const TextCell&, const TextCell&) = default;
};

constexpr TextCell decode_cell(Cell cell) {
    return {cell.character, static_cast<std::uint8_t>(cell.attribute & 15),
            static_cast<std::uint8_t>((cell.attribute >> 4) & 7),
            cell.attribute & 0x80 ? Blink::blinking : Blink::steady};
}

}  // namespace zorblane
