// SPDX-License-Identifier: GPL-2.0-or-later
// The numbers in a terminal's answers, checked in full: each answer that carries a size, a
// position or a state is given hostile values (0, INT_MAX, a run of digits far beyond int, a
// negative sign, which is no parameter byte) next to a believable one, and must take only the
// believable. The sequences are scanned as the decoder scans them, so the digits' saturation is
// tried too.
#include "display/terminal/input/terminal_answers.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace zorblane {
namespace {

TerminalAnswers answers_to(const std::string& body, TerminalAnswers answers = {}) {
    const ScannedSequence scanned = scan_control_sequence(body, 0);
    EXPECT_EQ(scanned.scan, Scan::complete) << body;
    EXPECT_TRUE(read_answer(scanned.sequence, answers)) << body << " is an answer";
    return answers;
}

const std::string digits_beyond_int(300, '9');

TEST(TerminalAnswers, TakesSizesAndPositionsOnlyWithinWhatATerminalCanHave) {
    const struct {
        const char* what;
        std::string body;  // after ESC [
        std::optional<int> first, second;
    } cases[] = {
        {"a cell size", "6;20;10t", 20, 10},
        {"the largest cell size", "6;65535;65535t", 65535, 65535},
        {"a cell size beyond 16 bits", "6;65536;10t", std::nullopt, std::nullopt},
        {"a cell size of INT_MAX", "6;2147483647;2147483647t", std::nullopt, std::nullopt},
        {"a cell size beyond int", "6;" + digits_beyond_int + ";10t", std::nullopt, std::nullopt},
        {"a cell size that wraps to a small one", "6;4294967316;10t", std::nullopt, std::nullopt},
        {"a cursor position", "12;40R", 12, 40},
        {"a cursor at row 0", "0;40R", std::nullopt, std::nullopt},
        {"a cursor far below", "2147483647;1R", std::nullopt, std::nullopt},
        {"a cursor beyond int", "1;" + digits_beyond_int + "R", std::nullopt, std::nullopt},
        {"a sixel geometry", "?2;0;1000;1000S", 1000, 1000},
        {"a sixel geometry beyond int", "?2;0;" + digits_beyond_int + ";1000S", std::nullopt,
         std::nullopt},
    };
    for (const auto& test : cases) {
        TerminalAnswers before;
        before.cursor_position_due = true;
        before.cell_height = before.cell_width = before.cursor_row = before.cursor_column = 7;
        before.sixel_width = before.sixel_height = 7;
        const TerminalAnswers answers = answers_to(test.body, before);
        const char final_byte = test.body.back();
        const auto& first = final_byte == 't'   ? answers.cell_height
                            : final_byte == 'R' ? answers.cursor_row
                                                : answers.sixel_width;
        const auto& second = final_byte == 't'   ? answers.cell_width
                             : final_byte == 'R' ? answers.cursor_column
                                                 : answers.sixel_height;
        // An unbelievable answer also takes the place of an earlier one, which no longer holds.
        EXPECT_EQ(first, test.first) << test.what;
        EXPECT_EQ(second, test.second) << test.what;
    }
}

TEST(TerminalAnswers, TakesNoSequenceWithANegativeNumberForAnAnswer) {
    // '-' is an intermediate byte: no terminal answers so, and no size is read from it.
    for (const std::string body : {"6;-5;10t", "4;-500;800t", "-1;1R", "?2;0;-1000;1000S"}) {
        TerminalAnswers answers;
        answers.cursor_position_due = true;
        const ScannedSequence scanned = scan_control_sequence(body, 0);
        ASSERT_EQ(scanned.scan, Scan::complete) << body;
        EXPECT_FALSE(read_answer(scanned.sequence, answers)) << body;
        EXPECT_FALSE(answers.cell_width || answers.text_area_width || answers.cursor_row ||
                     answers.sixel_width)
            << body;
    }
}

TEST(TerminalAnswers, CountsATextAreaAnswerEvenWhenItsSizeIsNotBelieved) {
    TerminalAnswers answers = answers_to("4;500;800t");
    EXPECT_EQ(answers.text_area_height, 500);
    answers = answers_to("4;" + digits_beyond_int + ";800t", answers);
    EXPECT_EQ(answers.text_area_height, std::nullopt);
    EXPECT_EQ(answers.text_area_width, std::nullopt);
    EXPECT_EQ(answers.text_area_answers, 2) << "the answer after a resize came, if unusable";
}

TEST(TerminalAnswers, TakesOnlyTheStatesAModeReportHas) {
    const struct {
        std::string body;
        std::optional<int> state;
    } cases[] = {
        {"?2026;2$y", 2},
        {"?2026;4$y", 4},
        {"?2026;5$y", std::nullopt},
        {"?2026;2147483647$y", std::nullopt},
        {"?2026;" + digits_beyond_int + "$y", std::nullopt},
    };
    for (const auto& test : cases)
        EXPECT_EQ(answers_to(test.body).synchronized_output, test.state) << test.body;
}

TEST(TerminalAnswers, ReadsHugeDeviceAttributesAsLargeNumbersNotAsOthers) {
    // 4 means sixels: digits beyond int must not wrap around to it, nor to 0.
    const TerminalAnswers answers = answers_to("?62;" + digits_beyond_int + ";4294967300c");
    ASSERT_TRUE(answers.device_attributes);
    EXPECT_EQ(*answers.device_attributes, (std::vector<int>{INT_MAX, INT_MAX}));
}

}  // namespace
}  // namespace zorblane
