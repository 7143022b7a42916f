// SPDX-License-Identifier: GPL-2.0-or-later
// What messages echo is shown with its control characters escaped, and everything else as it
// was, UTF-8 included.
#include "app/messages.h"

#include <gtest/gtest.h>

namespace zorblane {
namespace {

TEST(Messages, EscapeControlCharactersAndLeaveTheRestAsItWas) {
    const struct {
        std::string_view text, shown;
    } cases[] = {
        {"run.gif", "run.gif"},
        {"\x1b[31mred\x1b[0m", "\\e[31mred\\e[0m"},
        {"two\nlines\r", "two\\nlines\\x0d"},
        {"tab\there\x7f", "tab\\there\\x7f"},
        {std::string_view("nul\0byte", 8), "nul\\x00byte"},
        {"\x9b"
         "31m",
         "\\x9b31m"},  // C1 as a single byte
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m"},  // C1 in UTF-8
        {"caf\xc3\xa9 \xe2\x96\x80 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x96\x80 \xf0\x9f\x98\x80"},
        {"\xe2\x80\x9c", "\xe2\x80\x9c"},  // continuation bytes in the C1 range
        {"a\\nb", "a\\\\nb"},              // a backslash that would read as \n
        {"C:\\dir", "C:\\dir"},
    };
    for (const auto& test : cases) EXPECT_EQ(printable(test.text), test.shown) << test.shown;
}

}  // namespace
}  // namespace zorblane
