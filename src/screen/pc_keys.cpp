// SPDX-License-Identifier: GPL-2.0-or-later
// The BIOS's scan codes of the extended keys, plain and with Shift, Ctrl and Alt.
#include "screen/pc_keys.h"

#include <array>
#include <string_view>

namespace zorblane {
namespace {

// Turns a key and its held modifiers into key text: one byte for a plain character, or a zero byte
// and a scan code, which extended_key puts together for the other functions. Where several
// modifiers are held, Alt is tested before Ctrl and Ctrl before Shift, except that Shift+Tab wins
// over Alt+Tab. No state is kept, so calls may come in any order.
struct ScanCodes {
    int plain, control, alt;
};
// Indexed by the value of PcKey, so the rows must stay in the enum's order, home first and del
// last.
constexpr std::array<ScanCodes, 10> pc_key_codes = {{
    {71, 119, 151},
    {72, 141, 152},
    {73, 132, 153},
    {75, 115, 155},
    {77, 116, 157},
    {79, 117, 159},
    {80, 145, 160},
    {81, 118, 161},
    {82, 146, 162},
    {83, 147, 163},
}};

}  // namespace

std::string extended_key(int scan_code) {
    // The braces make a string of exactly two characters; built from a C string, it would end at
    // the leading zero.
    return std::string{'\0', static_cast<char>(scan_code)};
}

std::string pc_key(PcKey key, KeyModifiers modifiers) {
    const ScanCodes& codes = pc_key_codes[static_cast<std::size_t>(key)];
    return extended_key(modifiers.alt       ? codes.alt
                        : modifiers.control ? codes.control
                                            : codes.plain);
}

std::string function_key(int number, KeyModifiers modifiers) {
    if (number <= 10) {
        const int base = modifiers.alt ? 104 : modifiers.control ? 94 : modifiers.shift ? 84 : 59;
        // Ctrl+F5 gives 94 + 5 - 1 = 98.
        return extended_key(base + number - 1);
    }
    // F11 and F12 do not continue the first ten codes: Shift+F12 is 135 + 12 - 11 = 136.
    const int base = modifiers.alt ? 139 : modifiers.control ? 137 : modifiers.shift ? 135 : 133;
    return extended_key(base + number - 11);
}

bool takes_a_screenshot(std::string_view key_text) {
    // Finished key texts are compared, so the order of modifiers counts: Ctrl+Shift+F5 matches
    // too, but Ctrl+Alt+F5 gives 108 and does not.
    return key_text == function_key(5, {.control = true}) ||
           key_text == function_key(12, {.shift = true});
}

std::string control_key(ControlKey key, KeyModifiers modifiers) {
    switch (key) {
        case ControlKey::escape:
            return "\x1b";
        case ControlKey::enter:
            return modifiers.alt ? alt_key('\r') : "\r";
        case ControlKey::backspace:
            return modifiers.alt ? alt_key('\b') : "\b";
        case ControlKey::tab:
            return modifiers.shift ? extended_key(15) : modifiers.alt ? alt_key('\t') : "\t";
    }
    return {};
}

std::string character_key(unsigned char character, KeyModifiers modifiers) {
    const bool letter =
        (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
    if (modifiers.alt) return alt_key(character);
    if (modifiers.control) {
        // The low five bits are the same for both cases: 'c' (0x63) and 'C' (0x43) give 3.
        if (letter) return std::string(1, static_cast<char>(character & 0x1F));
        if (character == '[' || character == '\\' || character == ']')
            return std::string(1, static_cast<char>(character & 0x1F));
        if (character == '@' || character == '2') return extended_key(3);
        return {};
    }
    // Shift alters lower-case letters only, so a shifted symbol has to arrive as that symbol.
    if (modifiers.shift && character >= 'a' && character <= 'z')
        return std::string(1, static_cast<char>(character - 32));
    return std::string(1, static_cast<char>(character));
}

std::string alt_key(unsigned char character) {
    static constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static constexpr int row_start[] = {16, 30, 44};
    const auto lower = static_cast<unsigned char>(
        character >= 'A' && character <= 'Z' ? character + 32 : character);
    for (int row = 0; row < 3; ++row) {
        // The code is the row's start plus the place in it: 's' is 30 + 1 = 31.
        if (auto at = rows[row].find(static_cast<char>(lower)); at != std::string_view::npos) {
            return extended_key(row_start[row] + static_cast<int>(at));
        }
    }
    if (character >= '1' && character <= '9') return extended_key(120 + character - '1');
    switch (character) {
        case '0':
            return extended_key(129);
        case '-':
            return extended_key(130);
        case '=':
            return extended_key(131);
        case '[':
            return extended_key(26);
        case ']':
            return extended_key(27);
        case 0x7F:
        case '\b':
            return extended_key(14);  // Alt+Backspace
        case '\r':
            return extended_key(28);  // Alt+Enter
        case '\t':
            return extended_key(165);
        default:
            return std::string(1, static_cast<char>(character));
    }
}

}  // namespace zorblane
