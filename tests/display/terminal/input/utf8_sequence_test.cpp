// SPDX-License-Identifier: GPL-2.0-or-later
// UTF-8 checked by the standard's table: a case for each edge of each lead byte's range (the
// first and last valid character, the overlong form, the surrogate or the value just beyond),
// with how many bytes a broken sequence drops, and every valid character cut short.
#include "display/terminal/input/utf8_sequence.h"

#include <gtest/gtest.h>

#include <string>

namespace zorblane {
namespace {

// Length is how much of the input the scan uses up, for a broken sequence too: the longest start
// that could still have become a character goes as one piece, and the scan can resume right after
// it. E2 94 followed by '5' drops two bytes and keeps the '5'; E0 80 drops only E0, since after E0
// the second byte must be A0 to BF.
TEST(Utf8Sequence, TakesWellFormedCharactersAndDropsIllFormedOnesByMaximalSubpart) {
    const struct {
        const char* what;
        // Literals are split before a '5' because a hex escape takes in every hex digit after it,
        // so \xE2 and 5 in one literal would be read as one number. A zero byte would end the
        // string early, as it is built from a plain literal.
        std::string bytes;
        Utf8Scan scan;
        std::size_t length;
        // Zero in the invalid rows is a filler and is not compared.
        char32_t character;
    } cases[] = {
        {"the first two-byte character", "\xC2\x80", Utf8Scan::character, 2, 0x80},
        {"the last two-byte character", "\xDF\xBF", Utf8Scan::character, 2, 0x7FF},
        {"the first three-byte character", "\xE0\xA0\x80", Utf8Scan::character, 3, 0x800},
        {"the last character before the surrogates", "\xED\x9F\xBF", Utf8Scan::character, 3,
         0xD7FF},
        {"the first after them", "\xEE\x80\x80", Utf8Scan::character, 3, 0xE000},
        {"the first four-byte character", "\xF0\x90\x80\x80", Utf8Scan::character, 4, 0x10000},
        {"the last character", "\xF4\x8F\xBF\xBF", Utf8Scan::character, 4, 0x10FFFF},
        {"a box drawing line", "\xE2\x94\x80", Utf8Scan::character, 3, 0x2500},
        {"a continuation byte alone", "\x80", Utf8Scan::invalid, 1, 0},
        {"an overlong two-byte lead", "\xC0\xB5", Utf8Scan::invalid, 1, 0},
        {"the other overlong two-byte lead", "\xC1\xBF", Utf8Scan::invalid, 1, 0},
        {"an overlong three-byte digit", "\xE0\x80\xB5", Utf8Scan::invalid, 1, 0},
        {"the last overlong three-byte form", "\xE0\x9F\xBF", Utf8Scan::invalid, 1, 0},
        {"an overlong four-byte digit", "\xF0\x80\x80\xB5", Utf8Scan::invalid, 1, 0},
        {"a high surrogate", "\xED\xA0\x80", Utf8Scan::invalid, 1, 0},
        {"a low surrogate", "\xED\xBF\xBF", Utf8Scan::invalid, 1, 0},
        {"the value above the last", "\xF4\x90\x80\x80", Utf8Scan::invalid, 1, 0},
        {"a lead byte beyond any range", "\xF5\x80\x80\x80", Utf8Scan::invalid, 1, 0},
        {"the highest byte", "\xFF", Utf8Scan::invalid, 1, 0},
        {"a lead before ASCII",
         "\xE2"
         "5",
         Utf8Scan::invalid, 1, 0},
        {"a three-byte start broken at its third byte",
         "\xE2\x94"
         "5",
         Utf8Scan::invalid, 2, 0},
        {"a four-byte start broken at its fourth", "\xF0\x9F\x98\xC2", Utf8Scan::invalid, 3, 0},
        {"a lead broken by another lead", "\xC3\xC3\xA9", Utf8Scan::invalid, 1, 0},
    };
    for (const auto& test : cases) {
        const Utf8Sequence scanned = scan_utf8(test.bytes);
        // EXPECT lets the remaining rows run after a failure, and the row's description tells
        // which one failed.
        EXPECT_EQ(scanned.scan, test.scan) << test.what;
        EXPECT_EQ(scanned.length, test.length) << test.what;
        if (test.scan == Utf8Scan::character) {
            EXPECT_EQ(scanned.character, test.character) << test.what;
        }
    }
}

TEST(Utf8Sequence, WaitsForTheRestOfAValidBeginningButNotOfAnInvalidOne) {
    // Cutting a character of n bytes after 1 to n - 1 of them gives one beginning for the first,
    // two for the second and three for the third; the empty string is not tried.
    for (const std::string valid : {"\xC3\xA9", "\xE2\x94\x80", "\xF0\x9F\x98\x80"}) {
        for (std::size_t cut = 1; cut < valid.size(); ++cut)
            EXPECT_EQ(scan_utf8(valid.substr(0, cut)).scan, Utf8Scan::incomplete)
                << valid.size() << " bytes cut at " << cut;
    }
    // Beginnings no further byte can make valid are dropped at once.
    for (const std::string broken : {"\xE0\x80", "\xED\xA0", "\xF4\x90", "\xF0\x8F"})
        EXPECT_EQ(scan_utf8(broken).scan, Utf8Scan::invalid);
}

}  // namespace
}  // namespace zorblane
