// SPDX-License-Identifier: GPL-2.0-or-later
// The text of a text screen for a screen reader.
#include "display/web/screen_reader_text.h"

#include "screen/code_page_437.h"

namespace zorblane {

// Builds each row whole in Unicode before trimming it, so spaces between words survive, while a
// row of nothing but spaces adds neither text nor a line break.
std::u32string screen_reader_text(const ScreenView& screen) {
    std::u32string text;
    if (!is_text_mode(screen.mode)) return text;
    for (int row = 0; row < screen.rows; ++row) {
        std::u32string line;
        for (int column = 0; column < screen.columns; ++column)
            line += cp437_to_unicode(screen.cell(row, column).character);
        const std::size_t first = line.find_first_not_of(U' ');
        if (first == std::u32string::npos) continue;
        const std::size_t last = line.find_last_not_of(U' ');
        // Tests the text so far, not the row number: blank rows at the top leave no leading break.
        if (!text.empty()) text += U'\n';
        text += line.substr(first, last - first + 1);
    }
    return text;
}

}  // namespace zorblane
