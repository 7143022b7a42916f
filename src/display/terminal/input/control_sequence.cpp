// SPDX-License-Identifier: GPL-2.0-or-later
// Splitting a control sequence into its parts.
#include "display/terminal/input/control_sequence.h"

#include <algorithm>
#include <limits>

namespace zorblane {
namespace {

// Numbers separated by ';', read in one pass: a field's first run of digits (a ':' part or any
// other byte ends it), saturating at the largest int however many digits come, so that a run of
// thousands of digits is a huge number, never a wrapped or a missing one.
std::vector<int> parameters_of(std::string_view text) {
    constexpr int largest = std::numeric_limits<int>::max();
    std::vector<int> values;
    int value = 0;
    bool in_number = true;  // still in the field's first run of digits
    for (const char byte : text) {
        if (byte == ';') {
            values.push_back(value);
            value = 0;
            in_number = true;
        } else if (in_number && byte >= '0' && byte <= '9') {
            const int digit = byte - '0';
            value = value > (largest - digit) / 10 ? largest : value * 10 + digit;
        } else {
            in_number = false;
        }
    }
    values.push_back(value);
    return values;
}

}  // namespace

int ControlSequence::parameter(std::size_t index, int fallback) const {
    return index < parameters.size() && parameters[index] != 0 ? parameters[index] : fallback;
}

ScannedSequence scan_control_sequence(std::string_view bytes, std::size_t start, std::size_t from) {
    ScannedSequence scanned;
    std::size_t at = std::max(start, from);
    while (at < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte >= 0x40 && byte <= 0x7E) break;
        if (byte < 0x20 || byte > 0x3F) {
            scanned.scan = Scan::not_a_sequence;
            scanned.length = at;
            return scanned;
        }
        ++at;
    }
    if (at >= bytes.size()) return scanned;
    scanned.scan = Scan::complete;
    scanned.length = at + 1;
    ControlSequence& sequence = scanned.sequence;
    sequence.final_byte = bytes[at];
    std::string_view body = bytes.substr(start, at - start);
    if (!body.empty() && (body[0] == '?' || body[0] == '>' || body[0] == '<' || body[0] == '=')) {
        sequence.marker = body[0];
        body.remove_prefix(1);
    }
    if (const auto cut = body.find_first_of(" !\"#$%&'()*+,-./"); cut != std::string_view::npos) {
        sequence.intermediates = body.substr(cut);
        body = body.substr(0, cut);
    }
    sequence.parameters = parameters_of(body);
    return scanned;
}

}  // namespace zorblane
