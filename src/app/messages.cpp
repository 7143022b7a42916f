// SPDX-License-Identifier: GPL-2.0-or-later
// One-line messages.
#include "app/messages.h"

#include <cstdio>

namespace zorblane {

std::string printable(std::string_view text) {
    static constexpr char digits[] = "0123456789abcdef";
    const auto hex = [](unsigned char byte) {
        // High half first: 0x9B becomes \x9b.
        return std::string{'\\', 'x', digits[byte >> 4], digits[byte & 0xF]};
    };
    std::string shown;
    shown.reserve(text.size());
    // Without this count the second byte of a character such as É (C3 89) would be taken for a
    // single-byte C1 control and escaped.
    int continuation = 0;  // bytes still due of a UTF-8 sequence
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // 0 at the end of the text matches neither test below, so a final backslash stays single.
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (continuation > 0 && byte >= 0x80 && byte < 0xC0) {
            --continuation;
            shown += static_cast<char>(byte);
            continue;
        }
        // A sequence cut short ends here: after a lone C3, a line feed is still escaped.
        continuation = 0;
        if (byte == '\n') {
            shown += "\\n";
        } else if (byte == '\t') {
            shown += "\\t";
        } else if (byte == 0x1B) {
            shown += "\\e";
        } else if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte < 0xA0)) {
            shown += hex(byte);  // a C0 or DEL, or a C1 control as a single byte
        } else if (byte == 0xC2 && next >= 0x80 && next < 0xA0) {
            shown += hex(byte) + hex(next);  // a C1 control in UTF-8
            // The second byte is already shown, so the loop must not escape it again.
            ++i;
        } else if (byte == '\\' && std::string_view("ntex\\").find(static_cast<char>(next)) !=
                                       std::string_view::npos) {
            shown += "\\\\";
        } else {
            // The lead byte tells how many bytes follow: 1 for C3, 2 for E2, 3 for F0.
            if (byte >= 0xC2 && byte < 0xF5) continuation = byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
            shown += static_cast<char>(byte);
        }
    }
    return shown;
}

void report(std::string_view message) {
    // The line feed is added after the escaping, so it is the only one in the output.
    const std::string line = "zorblane: " + printable(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace zorblane
