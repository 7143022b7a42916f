// SPDX-License-Identifier: GPL-2.0-or-later
// The text screen written into a model terminal that already holds the user's lines: what the
// scrollback keeps, that an unchanged screen costs nothing, and what stays for the shell on a
// terminal narrower than the screen. The adapter's own text operations make the screens.
#include "display/terminal/text/text_screen.h"

#include <gtest/gtest.h>

#include "screen/vga_adapter.h"
#include "support/model_terminal.h"

namespace zorblane {
namespace {

// A terminal of 80 x 25 with the user's three lines above the cursor on row 4.
testing::ModelTerminal terminal_with_user_lines() {
    testing::ModelTerminal terminal(80, 25);
    terminal.feed("one\r\ntwo\r\nthree\r\n");
    return terminal;
}

TEST(TextScreen, ScrollsOnlyTheUsersLinesIntoTheScrollbackAndThenWritesOnlyChanges) {
    const struct {
        const char* name;
        StartCursor cursor;
        std::size_t kept;
    } cases[] = {{"cursor on row 4", {4, 1}, 3}, {"cursor unknown", {}, 25}};
    for (const auto& test : cases) {
        testing::ModelTerminal terminal = terminal_with_user_lines();
        const LocaleCharacters characters;
        TextScreen text(ColourDepth::direct, characters, test.cursor);
        VgaAdapter adapter;
        adapter.print_line("SPEED");
        std::string out;
        text.present(adapter.view(), Presentation::frame, 80, 25, out);
        terminal.feed(out);
        EXPECT_EQ(terminal.scrollback().size(), test.kept) << test.name;
        EXPECT_EQ(terminal.row_text(0), "SPEED") << test.name;
        out.clear();
        text.present(adapter.view(), Presentation::frame, 80, 25, out);
        EXPECT_EQ(out, "") << test.name << ": nothing changed";
        text.invalidate();
        text.present(adapter.view(), Presentation::frame, 80, 25, out);
        EXPECT_NE(out, "") << test.name << ": everything written again";
        terminal.feed(out);
        EXPECT_EQ(terminal.scrollback().size(), test.kept) << test.name << ": the lines once";
    }
}

TEST(TextScreen, LeavesTheFinalTextWhollyOnANarrowTerminalWithTheCursorBelowIt) {
    testing::ModelTerminal terminal(30, 10);
    const LocaleCharacters characters;
    TextScreen text(ColourDepth::direct, characters, {1, 1});
    VgaAdapter adapter;
    adapter.print_line(" THANX FOR YOU...BRELKOWN SOFTWARE RULEZ.....");
    std::string out;
    text.present(adapter.view(), Presentation::final_screen, 30, 10, out);
    terminal.feed(out);
    EXPECT_EQ(terminal.row_text(0), " THANX FOR YOU...BRELKOWN SOFT");
    EXPECT_EQ(terminal.row_text(1), "WARE RULEZ.....");
    EXPECT_EQ(terminal.cursor_row(), 2);
    EXPECT_EQ(terminal.cursor_column(), 0);
}

}  // namespace
}  // namespace zorblane
