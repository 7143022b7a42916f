// SPDX-License-Identifier: GPL-2.0-or-later
// The screen-reader text of the adapter's own text screens, written through its operations as the
// demo writes them: blank rows and the blanks around a line dropped, characters in Unicode.
#include "display/web/screen_reader_text.h"

#include <gtest/gtest.h>

#include "screen/vga_adapter.h"

namespace zorblane {
namespace {

TEST(ScreenReaderText, KeepsTheRowsThatShowCharactersWithoutTheirSurroundingBlanks) {
    VgaAdapter adapter;
    adapter.clear_screen();
    adapter.print_line("");
    adapter.print_item("    ");
    adapter.print_line("Please input SPEED (1 to 9):");
    adapter.print_line("");
    adapter.print_line("");
    adapter.set_color(14);
    adapter.print_line("THANX   FOR YOU");
    EXPECT_EQ(screen_reader_text(adapter.view()), U"Please input SPEED (1 to 9):\nTHANX   FOR YOU");
}

TEST(ScreenReaderText, ShowsThePcsCharactersAsUnicode) {
    VgaAdapter adapter;
    adapter.clear_screen();
    // Code page 437: 0x82 é, 0xC9 the double box corner, 0x01 the smiling face.
    adapter.print_line("caf\x82 \xC9 \x01");
    EXPECT_EQ(screen_reader_text(adapter.view()), U"café ╔ ☺");
}

TEST(ScreenReaderText, IsEmptyForABlankScreenAndTheGraphicsScreen) {
    VgaAdapter adapter;
    adapter.clear_screen();
    EXPECT_EQ(screen_reader_text(adapter.view()), U"");
    adapter.set_screen_mode(13);
    adapter.print_line("100% TELMIR");
    EXPECT_EQ(screen_reader_text(adapter.view()), U"");
}

}  // namespace
}  // namespace zorblane
