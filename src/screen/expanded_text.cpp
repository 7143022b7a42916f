// SPDX-License-Identifier: GPL-2.0-or-later
// Expanded texts on the graphics screen.
#include "screen/expanded_text.h"

#include <cstring>

#include "screen/font.h"
#include "screen/glyph_cell.h"

namespace zorblane {

// Keeps the text as a block of pixel rows, redrawn only on a change, and copies it over the cells,
// background zeros included; nothing is clipped, so the cells must fit in the screen.
void ExpandedText::draw(std::uint8_t* cell, std::size_t pitch, std::string_view text,
                        std::uint8_t attribute) {
    const std::size_t width = 8 * text.size();
    // attribute_ starts at -1, which no byte equals, so the first call expands even an empty text.
    if (text != text_ || attribute != attribute_) {
        text_ = text;
        attribute_ = attribute;
        rows_.resize(8 * width);
        // Repeats the attribute in all eight bytes: 0x0E becomes 0x0E0E0E0E0E0E0E0E.
        const std::uint64_t colour = 0x0101010101010101ull * attribute;
        for (std::size_t i = 0; i < text.size(); ++i)
            draw_glyph(rows_.data() + 8 * i, width,
                       glyph_8x8(static_cast<std::uint8_t>(text[i])).data(), 8, colour);
    }
    for (std::size_t y = 0; y < 8; ++y, cell += pitch)
        std::memcpy(cell, rows_.data() + y * width, width);
}

}  // namespace zorblane
