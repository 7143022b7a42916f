// SPDX-License-Identifier: GPL-2.0-or-later
// The adapter's text and graphics operations: cursor movement, wrapping, scrolling, mode
// switches and the calls that are refused.
#include "screen/vga_adapter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "screen/font.h"

namespace zorblane {
namespace {

// Drives a VgaAdapter through its text, graphics and palette calls and reads the outcome back from
// its cursor, text grid, framebuffer and palette. Each test builds its own adapter, so nothing
// carries over from one to the next. The text tests compare whole rows through row_text, which
// drops the trailing blanks. The refused calls stand in a table, and each runs on a fresh adapter
// whose mode, cursor and palette must come out unchanged.
std::string row_text(const VgaAdapter& adapter, int row) {
    std::string text;
    for (int column = 1; column <= adapter.columns(); ++column) {
        text += static_cast<char>(adapter.text_grid().at(row, column).character);
    }
    // On a blank row find_last_not_of returns npos, and npos + 1 wraps round to 0, so the result
    // is the empty text.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(TextOutput, PrintLineOfTheEmptyTextOnlyEndsTheLine) {
    VgaAdapter adapter;
    adapter.print_line("");
    EXPECT_EQ(adapter.cursor_row(), 2);
    EXPECT_EQ(adapter.cursor_column(), 1);
    EXPECT_EQ(blanks(0), "");
    EXPECT_EQ(blanks(3), "   ");
}

TEST(TextOutput, ATextEndingInTheLastColumnThenALineEndMovesDownOneRow) {
    VgaAdapter adapter;
    adapter.locate(3, 71);
    // Ten characters from column 71 fill columns 71 to 80 exactly, so the text fits. The move to
    // the next row is put off, and the line end that follows goes down one row, not two.
    adapter.print_item("0123456789");
    EXPECT_EQ(adapter.cursor_column(), 81) << "the cursor may stand one past the last column";
    adapter.print_line("");
    EXPECT_EQ(adapter.cursor_row(), 4);
    EXPECT_EQ(adapter.cursor_column(), 1);
}

TEST(TextOutput, ATextThatDoesNotFitStartsOnANewLineUnlessAtColumnOne) {
    VgaAdapter adapter;
    adapter.locate(2, 75);
    // Columns 75 to 80 leave room for six of the nine characters, so the whole text goes to row 3
    // and row 2 stays blank.
    adapter.print_item("too long!");
    EXPECT_EQ(row_text(adapter, 2), "");
    EXPECT_EQ(row_text(adapter, 3), "too long!");

    adapter.locate(5, 1);
    // At column one a new line would gain no room, so the text starts where it is: 80 characters
    // on row 5 and the other 5 on row 6.
    adapter.print_item(std::string(85, 'x'));  // longer than a row: wraps character by character
    EXPECT_EQ(row_text(adapter, 5), std::string(80, 'x'));
    EXPECT_EQ(row_text(adapter, 6), "xxxxx");
    EXPECT_EQ(adapter.cursor_column(), 6);
}

TEST(TextOutput, TheLastRowNeverScrolls) {
    VgaAdapter adapter;
    // Row 25 is filled first, so that a scroll which wrongly took it along would show.
    adapter.locate(25, 1);
    adapter.print_item("bottom");
    adapter.locate(1, 1);
    adapter.print_item("top");
    adapter.locate(24, 1);
    // Ending the line on row 24 scrolls rows 1 to 24: the text moves up to row 23, "top" is lost
    // and the cursor stays on row 24.
    adapter.print_line("last scrolling row");
    EXPECT_EQ(adapter.cursor_row(), 24);
    EXPECT_EQ(row_text(adapter, 23), "last scrolling row");
    EXPECT_EQ(row_text(adapter, 24), "");
    EXPECT_EQ(row_text(adapter, 25), "bottom");
    EXPECT_EQ(row_text(adapter, 1), "") << "row 1 scrolled away";
}

TEST(TextOutput, WritesTheCurrentAttributeAndClearsInIt) {
    VgaAdapter adapter;
    adapter.set_color(9);
    adapter.print_item("A");
    EXPECT_EQ(adapter.text_grid().at(1, 1), (Cell{'A', 0x09}));
    adapter.set_color(20, 1);  // blinking red on blue
    adapter.print_item("B");
    // Colour 20 is 16 + 4: the 16 becomes the blink bit 0x80, background 1 goes into 0x10 and red
    // is 4, together 0x94.
    EXPECT_EQ(adapter.text_grid().at(1, 2), (Cell{'B', 0x80 | 0x10 | 4}));
    adapter.clear_screen();
    // The cleared cells take the attribute in force, blink bit included; the far corner shows that
    // the whole screen was cleared.
    EXPECT_EQ(adapter.text_grid().at(25, 80), (Cell{' ', 0x94}));
    EXPECT_EQ(adapter.cursor_row(), 1);
}

TEST(TextOutput, DrawsGlyphsInAttributeAndZeroOnTheGraphicsScreen) {
    VgaAdapter adapter;
    adapter.set_screen_mode(13);
    adapter.set_color(200);
    adapter.locate(2, 3);  // pixels x 16-23, y 8-15
    adapter.print_item("M");
    const Glyph8x8& glyph = glyph_8x8('M');
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int expected = (glyph[y] & (0x80 >> x)) ? 200 : 0;
            // ASSERT stops at the first wrong pixel instead of reporting up to 64 of them.
            ASSERT_EQ(adapter.framebuffer().at(16 + x, 8 + y), expected) << x << ", " << y;
        }
    }
}

TEST(TextOutput, ScrollsTheGraphicsScreenByWholeCharacterRows) {
    VgaAdapter adapter;
    adapter.set_screen_mode(13);
    adapter.locate(2, 1);
    adapter.print_item("\xDB");  // full block: pixels 0-7, rows 8-15
    adapter.locate(24, 1);
    // The line end on row 24 moves the picture up by 8 pixel rows, so the block from rows 8-15
    // lands on rows 0-7 and row 8 is 0 again.
    adapter.print_line("");
    EXPECT_EQ(adapter.framebuffer().at(0, 0), 15);
    EXPECT_EQ(adapter.framebuffer().at(0, 8), 0);
}

TEST(ScreenModes, SwitchClearsLoadsTheDefaultsAndKeepsColumnsForTextMode) {
    struct Step {
        int mode;
        ScreenMode expected;
        int columns, rows, colour;
    };
    // The steps build on each other, as mode 0 takes its columns from the mode before it: 40 after
    // mode 13, 80 after mode 12. Asking for mode 0 again while in 40 columns keeps them.
    const Step steps[] = {
        {13, ScreenMode::graphics_320x200, 40, 25, 15},
        {0, ScreenMode::text_40x25, 40, 25, 7},
        {0, ScreenMode::text_40x25, 40, 25, 7},
        {12, ScreenMode::graphics_640x480, 80, 30, 15},
        {0, ScreenMode::text_80x25, 80, 25, 7},
    };
    VgaAdapter adapter;
    for (const Step& step : steps) {
        adapter.set_screen_mode(step.mode);
        EXPECT_EQ(adapter.mode(), step.expected) << "mode " << step.mode;
        EXPECT_EQ(adapter.columns(), step.columns);
        EXPECT_EQ(adapter.rows(), step.rows);
        EXPECT_EQ(adapter.foreground(), step.colour);
    }
    adapter.set_screen_mode(13);
    // 0x3F fills the lowest field, which is red, so entry 1 becomes pure red and differs from its
    // default.
    adapter.set_palette(1, 0x3F);
    adapter.draw_line(0, 0, 5, 5, 1);
    adapter.locate(3, 3);
    adapter.set_screen_mode(13);  // the mode in force: nothing changes
    EXPECT_EQ(adapter.palette()[1], (Rgb6{63, 0, 0}));
    EXPECT_EQ(adapter.framebuffer().at(5, 5), 1);
    EXPECT_EQ(adapter.cursor_row(), 3);
    // A detour through another mode makes the second switch to 13 a real one: the palette, the
    // picture and the cursor all start afresh.
    adapter.set_screen_mode(12);
    adapter.set_screen_mode(13);
    EXPECT_EQ(adapter.palette()[1], (Rgb6{0, 0, 42}));
    EXPECT_EQ(adapter.framebuffer().at(5, 5), 0);
    EXPECT_EQ(adapter.cursor_row(), 1);
}

TEST(Palette, SetsTheThreeFieldsOrLeavesTheEntryForMinusOne) {
    VgaAdapter adapter;
    adapter.set_screen_mode(13);
    // Each field has a byte of its own, red lowest: 0x03 is 3, 0x15 is 21 and 0x2A is 42.
    adapter.set_palette(200, 0x2A1503);
    EXPECT_EQ(adapter.palette()[200], (Rgb6{3, 21, 42}));
    adapter.set_palette(200, -1);
    EXPECT_EQ(adapter.palette()[200], (Rgb6{3, 21, 42}));
}

TEST(IllegalFunctionCalls, AreRefusedAndLeaveTheStateAsItWas) {
    struct Case {
        const char* what;
        ScreenMode mode;
        std::function<void(VgaAdapter&)> call;
    };
    // Limits depend on the mode: column 41 is refused in mode 13 but exists on the 80-column text
    // screen, and colour 16 is refused in mode 12 while text takes 20.
    const Case cases[] = {
        {"row 0", ScreenMode::text_80x25, [](VgaAdapter& a) { a.locate(0, 1); }},
        {"row 26", ScreenMode::text_80x25, [](VgaAdapter& a) { a.locate(26, 1); }},
        {"column 81", ScreenMode::text_80x25, [](VgaAdapter& a) { a.locate(1, 81); }},
        {"column 41 in mode 13", ScreenMode::graphics_320x200,
         [](VgaAdapter& a) { a.locate(1, 41); }},
        {"colour 32 in text", ScreenMode::text_80x25, [](VgaAdapter& a) { a.set_color(32); }},
        {"colour -1", ScreenMode::text_80x25, [](VgaAdapter& a) { a.set_color(-1); }},
        {"colour 256 in mode 13", ScreenMode::graphics_320x200,
         [](VgaAdapter& a) { a.set_color(256); }},
        {"colour 16 in mode 12", ScreenMode::graphics_640x480,
         [](VgaAdapter& a) { a.set_color(16); }},
        {"a background in mode 13", ScreenMode::graphics_320x200,
         [](VgaAdapter& a) { a.set_color(1, 0); }},
        {"background 8 in text", ScreenMode::text_80x25, [](VgaAdapter& a) { a.set_color(1, 8); }},
        {"blanks(-1)", ScreenMode::text_80x25, [](VgaAdapter&) { blanks(-1); }},
        {"mode 7", ScreenMode::text_80x25, [](VgaAdapter& a) { a.set_screen_mode(7); }},
        {"a palette bit outside the fields", ScreenMode::graphics_320x200,
         [](VgaAdapter& a) { a.set_palette(3, 0x40); }},
        {"a negative colour other than -1", ScreenMode::graphics_320x200,
         [](VgaAdapter& a) { a.set_palette(3, -2); }},
        {"palette attribute 256", ScreenMode::graphics_320x200,
         [](VgaAdapter& a) { a.set_palette(256, 0); }},
        {"palette attribute 16 in text", ScreenMode::text_80x25,
         [](VgaAdapter& a) { a.set_palette(16, 0); }},
        {"a line in text mode", ScreenMode::text_80x25,
         [](VgaAdapter& a) { a.draw_line(0, 0, 1, 1, 1); }},
        {"a line in attribute 256", ScreenMode::graphics_320x200,
         [](VgaAdapter& a) { a.draw_line(0, 0, 1, 1, 256); }},
        {"a line to NaN", ScreenMode::graphics_320x200,
         [](VgaAdapter& a) { a.draw_line(0, 0, std::nanf(""), 1, 1); }},
        {"a line beyond 16-bit coordinates", ScreenMode::graphics_320x200,
         [](VgaAdapter& a) { a.draw_line(0, 0, 1e6f, 1, 1); }},
    };
    for (const Case& test : cases) {
        VgaAdapter adapter;
        // The table holds ScreenMode values, which restore_mode takes as they are; set_screen_mode
        // wants a mode number.
        adapter.restore_mode(test.mode);
        // Away from row 1, column 1, so that a refused call which sent the cursor home would be
        // noticed.
        adapter.locate(2, 3);
        const Palette palette = adapter.palette();
        EXPECT_THROW(test.call(adapter), IllegalFunctionCall) << test.what;
        EXPECT_EQ(adapter.mode(), test.mode) << test.what;
        EXPECT_EQ(adapter.cursor_row(), 2) << test.what;
        EXPECT_EQ(adapter.cursor_column(), 3) << test.what;
        EXPECT_EQ(adapter.palette(), palette) << test.what;
    }
}

TEST(IllegalFunctionCalls, IncludeTheGraphicsModesOfAnAdapterWithoutThem) {
    VgaAdapter adapter(GraphicsModes::absent);
    EXPECT_THROW(adapter.set_screen_mode(13), IllegalFunctionCall);
    EXPECT_THROW(adapter.set_screen_mode(12), IllegalFunctionCall);
    EXPECT_EQ(adapter.mode(), ScreenMode::text_80x25);
    // Text mode needs no graphics, so mode 0 must still be accepted.
    EXPECT_NO_THROW(adapter.set_screen_mode(0));
}

TEST(ConsoleOutput, EndsLinesAtLineFeedsReturnsAtCarriageReturnsAndWraps) {
    VgaAdapter adapter(GraphicsModes::available, ScreenMode::text_40x25);
    adapter.locate(8, 3);
    // The first line feed leaves row 8 for row 9, and the bell takes up no cell. The text up to
    // KAVORIN is 39 characters long, so the first of the two blanks falls in column 40 and the
    // second opens row 10.
    adapter.write_console("\nIllegal\a function call in module KAVORIN  at address 1A2F:00F2\n");
    EXPECT_EQ(row_text(adapter, 9), "Illegal function call in module KAVORIN");
    EXPECT_EQ(row_text(adapter, 10), " at address 1A2F:00F2");
    EXPECT_EQ(adapter.cursor_row(), 11);
    EXPECT_EQ(adapter.cursor_column(), 1);
    // A carriage return goes back to column 1 without erasing, so "c" replaces the "a" and the "b"
    // stays.
    adapter.write_console("ab\rc\r\n");
    EXPECT_EQ(row_text(adapter, 11), "cb");
    EXPECT_EQ(adapter.cursor_row(), 12);
    EXPECT_EQ(adapter.cursor_column(), 1);
}

}  // namespace
}  // namespace zorblane
