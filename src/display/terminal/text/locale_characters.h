// SPDX-License-Identifier: GPL-2.0-or-later
// The bytes a terminal is sent for a character: UTF-8 where the locale is UTF-8, else the
// locale's own character set (Latin-1 in a Western 8-bit locale, ASCII in the C locale), with an
// ASCII stand-in (box drawing as + - |, shades and blocks as #, anything else ?) for what it
// cannot show.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace zorblane {

class LocaleCharacters {
  public:
    // UTF-8 throughout.
    LocaleCharacters() = default;
    // The character set of a locale as nl_langinfo(CODESET) names it ("UTF-8", "ISO-8859-1",
    // "ANSI_X3.4-1968").
    explicit LocaleCharacters(std::string_view codeset);
    // The character set of the process's locale (LC_ALL, LC_CTYPE, LANG), without setting it.
    static std::string process_codeset();

    bool utf8() const { return utf8_; }
    void append(char32_t character, std::string& out) const;

  private:
    bool utf8_ = true;
    // The code page 437 characters the locale can show, each as its bytes there.
    std::unordered_map<char32_t, std::string> encoded_;
};

// Whether a codeset name is UTF-8 ("UTF-8", "utf8").
bool is_utf8_codeset(std::string_view codeset);

}  // namespace zorblane
