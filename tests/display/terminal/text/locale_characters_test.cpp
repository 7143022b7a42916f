// SPDX-License-Identifier: GPL-2.0-or-later
// Characters in the locale's character set: a table of characters in UTF-8, Latin-1 and ASCII
// locales, worked out from the character sets' own tables, and the stand-ins for the rest.
#include "display/terminal/text/locale_characters.h"

#include <gtest/gtest.h>

namespace zorblane {
namespace {

std::string encoded(const LocaleCharacters& characters, char32_t character) {
    std::string out;
    characters.append(character, out);
    return out;
}

TEST(LocaleCharacters, SendEachCharacterAsTheLocaleShowsItOrAnAsciiStandIn) {
    const LocaleCharacters utf8("UTF-8"), latin1("ISO-8859-1"), ascii("ANSI_X3.4-1968");
    const struct {
        char32_t character;
        const char *in_utf8, *in_latin1, *in_ascii;
    } cases[] = {
        {U'T', "T", "T", "T"},
        {U'\u00e9', "\xc3\xa9", "\xe9", "?"},   // é, code page 437's 0x82
        {U'\u00b0', "\xc2\xb0", "\xb0", "?"},   // °, 0xF8
        {U'\u2500', "\xe2\x94\x80", "-", "-"},  // box drawing, 0xC4
        {U'\u2551', "\xe2\x95\x91", "|", "|"},  // 0xBA
        {U'\u2554', "\xe2\x95\x94", "+", "+"},  // a corner, 0xC9
        {U'\u2591', "\xe2\x96\x91", "#", "#"},  // a shade, 0xB0
        {U'\u263a', "\xe2\x98\xba", "?", "?"},  // the smiling face, 0x01
        {U'\u259e', "\xe2\x96\x9e", "#", "#"},  // a quadrant, which no 8-bit set has
    };
    for (const auto& test : cases) {
        EXPECT_EQ(encoded(utf8, test.character), test.in_utf8) << unsigned(test.character);
        EXPECT_EQ(encoded(latin1, test.character), test.in_latin1) << unsigned(test.character);
        EXPECT_EQ(encoded(ascii, test.character), test.in_ascii) << unsigned(test.character);
    }
    EXPECT_TRUE(LocaleCharacters().utf8());
    EXPECT_FALSE(latin1.utf8());
    for (const char* name : {"UTF-8", "utf8", "UTF8"}) EXPECT_TRUE(is_utf8_codeset(name)) << name;
    EXPECT_FALSE(is_utf8_codeset("ANSI_X3.4-1968"));
    EXPECT_EQ(encoded(LocaleCharacters("NO-SUCH-SET"), U'\u00e9'), "?") << "an unknown set";
}

}  // namespace
}  // namespace zorblane
