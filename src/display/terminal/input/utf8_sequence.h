// SPDX-License-Identifier: GPL-2.0-or-later
// One character's UTF-8 bytes from a terminal, checked as the Unicode standard has it: overlong
// forms, surrogates and values above U+10FFFF are no characters. A broken sequence is dropped a
// maximal subpart at a time (the lead byte and the continuation bytes that could still have
// begun a valid character), so that the byte which broke it is looked at afresh.
#pragma once

#include <cstddef>
#include <string_view>

namespace zorblane {

enum class Utf8Scan {
    character,   // a valid character of length bytes
    incomplete,  // a valid beginning: more bytes are needed
    invalid,     // no character: length bytes are to be dropped (1 to 3)
};

struct Utf8Sequence {
    Utf8Scan scan = Utf8Scan::incomplete;
    std::size_t length = 0;
    char32_t character = 0;  // for a character only
};

// Scans the character bytes begin with; bytes begin with a byte 80-FF (ASCII is no concern here).
Utf8Sequence scan_utf8(std::string_view bytes);

}  // namespace zorblane
