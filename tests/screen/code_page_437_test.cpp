// SPDX-License-Identifier: GPL-2.0-or-later
// Code page 437 and Unicode: known characters both ways from the code page's table, and every
// code round-tripped, so that a slip anywhere in the table shows.
#include "screen/code_page_437.h"

#include <gtest/gtest.h>

namespace zorblane {
namespace {

TEST(CodePage437, MapsKnownCharactersBothWays) {
    const struct {
        std::uint8_t code;
        char32_t unicode;
    } cases[] = {{'A', U'A'},       {1, U'\u263A'},    {127, U'\u2302'},
                 {0x80, U'\u00C7'}, {0xB3, U'\u2502'}, {0xDB, U'\u2588'},
                 {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'}};
    for (const auto& test : cases) {
        EXPECT_EQ(cp437_to_unicode(test.code), test.unicode) << +test.code;
        EXPECT_EQ(unicode_to_cp437(test.unicode), test.code) << +test.code;
    }
}

TEST(CodePage437, RoundTripsEveryCodeButZero) {
    EXPECT_EQ(cp437_to_unicode(0), U' ');
    for (int code = 1; code < 256; ++code) {
        EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<std::uint8_t>(code))), code)
            << code;
    }
    EXPECT_EQ(unicode_to_cp437(U'\u20AC'), std::nullopt) << "the euro sign has no code";
}

}  // namespace
}  // namespace zorblane
