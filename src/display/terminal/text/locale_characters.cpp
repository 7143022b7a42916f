// SPDX-License-Identifier: GPL-2.0-or-later
// Characters in the locale's character set, through iconv.
#include "display/terminal/text/locale_characters.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cctype>

#include "display/common/utf8.h"
#include "screen/code_page_437.h"

namespace zorblane {
namespace {

// What stands for a character the locale lacks: the line-drawing and block characters by their
// ASCII look-alikes, everything else by a question mark.
char ascii_stand_in(char32_t character) {
    if (character < 0x80) return static_cast<char>(character);
    if (character == U'\u2500' || character == U'\u2501') return '-';
    if (character == U'\u2550') return '=';
    if (character == U'\u2502' || character == U'\u2503' || character == U'\u2551') return '|';
    // The single and double lines tested above lie inside this range, so they must be tested
    // first; what is left, such as the corner U+2554, becomes a plus.
    if (character >= U'\u2500' && character <= U'\u257F') return '+';
    if (character >= U'\u2580' && character <= U'\u259F') return '#';
    if (character == U'\u00A0') return ' ';
    return '?';
}

}  // namespace

// Only letters and digits count, in lower case: "UTF-8" and "utf8" both match, while "UTF-16"
// reduces to "utf16" and does not.
bool is_utf8_codeset(std::string_view codeset) {
    std::string letters;
    for (const char c : codeset) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            letters += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return letters == "utf8";
}

// Reads the character set from a temporary locale object built from the environment, so the
// process's global locale stays as it is.
std::string LocaleCharacters::process_codeset() {
    const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return "ANSI_X3.4-1968";  // an unknown locale is C
    // Copied into a string before freelocale, as the pointer returned may not outlive the locale.
    std::string codeset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return codeset;
}

LocaleCharacters::LocaleCharacters(std::string_view codeset) : utf8_(is_utf8_codeset(codeset)) {
    if (utf8_) return;
    // Naming the byte order matches the low-byte-first array built below on any host and keeps a
    // byte order mark out of it.
    const iconv_t converter = iconv_open(std::string(codeset).c_str(), "UTF-32LE");
    for (int code = 0; code < 256; ++code) {
        const char32_t character = cp437_to_unicode(static_cast<unsigned char>(code));
        if (character < 0x80) continue;  // ASCII is ASCII in every locale's set
        if (converter == reinterpret_cast<iconv_t>(-1)) break;
        char in[4] = {static_cast<char>(character & 0xFF),
                      static_cast<char>((character >> 8) & 0xFF),
                      static_cast<char>((character >> 16) & 0xFF),
                      static_cast<char>((character >> 24) & 0xFF)};
        char out[8];
        char* in_at = in;
        char* out_at = out;
        std::size_t in_left = sizeof in, out_left = sizeof out;
        // Puts the converter back in its initial state, so no character's bytes depend on the one
        // before it.
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        if (iconv(converter, &in_at, &in_left, &out_at, &out_left) !=
                static_cast<std::size_t>(-1) &&
            in_left == 0)
            encoded_[character] = std::string(out, static_cast<std::size_t>(out_at - out));
    }
    if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
}

void LocaleCharacters::append(char32_t character, std::string& out) const {
    if (utf8_) {
        append_utf8(character, out);
        return;
    }
    // ASCII is never in the table: it falls through to ascii_stand_in, which returns it unchanged.
    if (const auto found = encoded_.find(character); found != encoded_.end()) {
        out += found->second;
        return;
    }
    out += ascii_stand_in(character);
}

}  // namespace zorblane
