// SPDX-License-Identifier: GPL-2.0-or-later
// Encoding code points as UTF-8 bytes.
#include "display/common/utf8.h"

namespace zorblane {

// Picks the shortest of four lengths by the character's value and appends the bytes to out, lead
// byte first, keeping what out already holds.
void append_utf8(char32_t character, std::string& out) {
    if (character < 0x80) {
        out += static_cast<char>(character);
    } else if (character < 0x800) {
        // U+00E9 gives 0xC3 here, then 0xA9.
        out += static_cast<char>(0xC0 | (character >> 6));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        out += static_cast<char>(0xE0 | (character >> 12));
        // The mask drops the bits already in the lead byte, which would otherwise spoil the 0x80
        // marker: U+20AC gives 0xE2 0x82 0xAC.
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (character >> 18));
        out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    }
}

}  // namespace zorblane
