// SPDX-License-Identifier: GPL-2.0-or-later
// The --help text: every option of the list, laid out within 80 columns. Checked against the
// option list itself, so that an option added there without its help shows at once.
#include "app/help_text.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zorblane {
namespace {

// Gathers the lines that look like option headings and matches them with the option list by
// position, so order counts as well as presence.
TEST(HelpText, ListsEveryOptionWithItsValuesAtTheStartOfALineWithinEightyColumns) {
    const std::string help = help_text();
    std::istringstream lines(help);
    std::string line;
    std::vector<std::string> headings;
    while (std::getline(lines, line)) {
        EXPECT_LE(line.size(), help_width) << line;
        const std::size_t indent = line.find_first_not_of(' ');
        // Headings with a short form are indented by 2, those with a long form alone by 6. A blank
        // line gives npos, which fails both tests before line[indent] is read.
        if ((indent == 2 || indent == 6) && line[indent] == '-') headings.push_back(line);
    }
    // Stops the test on a mismatch, because the loop indexes option_list() by heading number.
    ASSERT_EQ(headings.size(), option_list().size());
    for (std::size_t i = 0; i < headings.size(); ++i) {
        const OptionEntry& entry = option_list()[i];
        EXPECT_NE(headings[i].find(entry.name), std::string::npos) << headings[i];
        EXPECT_NE(headings[i].find(option_form(entry)), std::string::npos) << headings[i];
    }
    EXPECT_NE(help.find("  -h, --help "), std::string::npos);
    EXPECT_NE(help.find("      --fps=N "), std::string::npos);
    EXPECT_NE(help.find("      --display=auto|window|terminal|headless\n"), std::string::npos)
        << "a long form puts its description on the next line";
}

// The width is inclusive: "one two" has seven characters, so it stays together at 7 and splits at
// 6. Runs of blanks shrink to one, and an empty text gives no lines.
TEST(HelpText, WrapsWordsAtTheWidthAndGivesALongWordALineOfItsOwn) {
    const struct {
        const char* text;
        std::size_t width;
        std::vector<std::string> lines;
    } cases[] = {
        {"", 10, {}},
        {"one two three", 7, {"one two", "three"}},
        {"one two three", 6, {"one", "two", "three"}},
        {"a enormously b", 4, {"a", "enormously", "b"}},
        {"  spaced   out  ", 20, {"spaced out"}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(wrap_words(test.text, test.width), test.lines) << test.text;
}

}  // namespace
}  // namespace zorblane
