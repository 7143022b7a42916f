// SPDX-License-Identifier: GPL-2.0-or-later
// Checking UTF-8 by the table of well-formed byte sequences.
#include "display/terminal/input/utf8_sequence.h"

namespace zorblane {
namespace {

// The range the second byte must fall in after each lead byte: narrower than 80-BF where the
// lead alone would allow an overlong form (E0, F0), a surrogate (ED) or a value above U+10FFFF
// (F4). Every later byte is 80-BF.
struct Lead {
    std::size_t length;
    unsigned char second_low, second_high;
};

constexpr Lead lead_of(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
    if (byte == 0xE0) return {3, 0xA0, 0xBF};
    if (byte == 0xED) return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
    if (byte == 0xF0) return {4, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
    if (byte == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};  // ASCII is no multi-byte lead; 80-C1 and F5-FF lead nothing
}

}  // namespace

Utf8Sequence scan_utf8(std::string_view bytes) {
    const auto first = static_cast<unsigned char>(bytes[0]);
    const Lead lead = lead_of(first);
    if (lead.length == 0) return {Utf8Scan::invalid, 1, 0};
    char32_t character = first & (0x7F >> lead.length);
    for (std::size_t at = 1; at < lead.length; ++at) {
        if (at >= bytes.size()) return {Utf8Scan::incomplete, at, 0};
        const auto byte = static_cast<unsigned char>(bytes[at]);
        const unsigned char low = at == 1 ? lead.second_low : 0x80;
        const unsigned char high = at == 1 ? lead.second_high : 0xBF;
        if (byte < low || byte > high) return {Utf8Scan::invalid, at, 0};
        character = (character << 6) | (byte & 0x3F);
    }
    return {Utf8Scan::character, lead.length, character};
}

}  // namespace zorblane
