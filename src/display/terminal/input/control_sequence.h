// SPDX-License-Identifier: GPL-2.0-or-later
// The shape of a control sequence a terminal sends (ESC [ ... final), found without knowing what
// it means: the private marker, the numeric parameters, the intermediate bytes and the final
// byte. The key decoder and the reading of terminal answers each interpret it their own way.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zorblane {

struct ControlSequence {
    char marker = '\0';  // '?', '>', '<' or '=' before the parameters, else '\0'
    // Numbers separated by ';'; of a number with ':' parts only the first is kept; missing ones
    // are 0, and one beyond int is the largest int: every reader checks the range it takes.
    std::vector<int> parameters;
    std::string intermediates;  // the bytes 0x20-0x2F before the final byte
    char final_byte = '\0';

    // The parameter at index, or fallback when it is missing or 0.
    int parameter(std::size_t index, int fallback) const;
};

enum class Scan {
    complete,        // a whole sequence of length bytes
    incomplete,      // more bytes are needed
    not_a_sequence,  // a byte that cannot be in a sequence came first, at offset length
};

struct ScannedSequence {
    Scan scan = Scan::incomplete;
    std::size_t length = 0;  // bytes from the start of bytes, ESC [ included
    ControlSequence sequence;
};

// Scans a control sequence whose parameter bytes begin at offset start of bytes. The bytes from
// start to from are known to be parameter or intermediate bytes (an earlier scan of fewer bytes
// found them so), so that a sequence arriving in many reads is scanned once.
ScannedSequence scan_control_sequence(std::string_view bytes, std::size_t start,
                                      std::size_t from = 0);

}  // namespace zorblane
