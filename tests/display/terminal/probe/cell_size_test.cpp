// SPDX-License-Identifier: GPL-2.0-or-later
// The cell size followed through a resize for each place it can come from, with the answers as
// the decoder would hold them: what is asked again, and when the new cell is taken.
#include "display/terminal/probe/cell_size.h"

#include <gtest/gtest.h>

namespace zorblane {
namespace {

TerminalSize size_of(int columns, int rows, int pixel_width = 0, int pixel_height = 0) {
    return {columns, rows, pixel_width, pixel_height};
}

TEST(CellSize, FromTheTerminalsOwnAnswerIsAskedAgainOnAResizeAndTakenWhenItChanges) {
    TerminalAnswers answers;
    answers.cell_width = 9;
    answers.cell_height = 18;
    CellSize cell(answers, size_of(80, 25));
    EXPECT_EQ(cell.cell().width, 9);
    EXPECT_EQ(cell.resized(answers, size_of(100, 30)), "\x1b[16t");
    auto no_size = []() -> TerminalSize {
        ADD_FAILURE() << "the kernel is asked nothing for a cell answer";
        return {};
    };
    EXPECT_FALSE(cell.take_answer(answers, no_size)) << "the same answer";
    answers.cell_width = 12;
    answers.cell_height = 24;
    EXPECT_TRUE(cell.take_answer(answers, no_size));
    EXPECT_EQ(cell.cell().height, 24);
    EXPECT_FALSE(cell.take_answer(answers, no_size)) << "taken once";
}

TEST(CellSize, FromTheTextAreaIsMeasuredOverTheSizeOnlyForANewAnswer) {
    TerminalAnswers answers;
    answers.text_area_width = 800;
    answers.text_area_height = 400;
    answers.text_area_answers = 1;
    CellSize cell(answers, size_of(80, 25));
    EXPECT_EQ(cell.cell().width, 10);
    EXPECT_EQ(cell.cell().height, 16);
    EXPECT_EQ(cell.resized(answers, size_of(40, 25)), "\x1b[14t");
    int asked = 0;
    auto size = [&asked] {
        ++asked;
        return size_of(40, 25);
    };
    EXPECT_FALSE(cell.take_answer(answers, size)) << "the answer from before the resize";
    EXPECT_EQ(asked, 0);
    answers.text_area_answers = 2;  // the same pixels over half the columns: a larger font
    EXPECT_TRUE(cell.take_answer(answers, size));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(cell.cell().width, 20);
}

TEST(CellSize, FromTheWindowSizeIsMeasuredAgainAtTheResizeWithNothingAsked) {
    const TerminalAnswers answers;
    CellSize cell(answers, size_of(80, 25, 640, 400));
    EXPECT_EQ(cell.source(), CellSource::window_size);
    EXPECT_EQ(cell.resized(answers, size_of(80, 25, 800, 500)), "");
    EXPECT_EQ(cell.cell().width, 10);
    EXPECT_FALSE(cell.take_answer(answers, [] { return TerminalSize{}; }));
}

TEST(CellSize, IsUnknownWhereNothingTellsIt) {
    const TerminalAnswers answers;
    CellSize cell(answers, size_of(80, 25));
    EXPECT_EQ(cell.cell().width, 0);
    EXPECT_EQ(cell.resized(answers, size_of(100, 30)), "");
    EXPECT_EQ(cell.cell().width, 0);
}

}  // namespace
}  // namespace zorblane
