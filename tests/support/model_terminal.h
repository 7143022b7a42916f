// SPDX-License-Identifier: GPL-2.0-or-later
// A model of a terminal screen for tests: replays cursor moves (CUP, CUU, CUD, CUF, CUB, CR, LF,
// DECSC and DECRC
// scrolling into a scrollback), SGR colours (bold brightening the eight ANSI ones, reverse video
// swapping them), clears (ED, EL)
// and UTF-8 text as xterm does, including the pending wrap after the last column, and skips control
// strings. Colours are kept as the SGR parameters that set them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zorblane::testing {

struct ModelCell {
    char32_t character = U' ';
    std::string foreground = "39", background = "49";
};

class ModelTerminal {
  public:
    ModelTerminal(int columns, int rows);
    void feed(std::string_view bytes);

    const ModelCell& at(int row, int column) const {
        return cells_[static_cast<std::size_t>(row * columns_ + column)];
    }
    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }
    int bells() const { return bells_; }
    // The colours a character written now would get: the cursor's, and what the shell writes
    // next.
    std::string foreground() const { return shown_foreground(); }
    const std::string& background() const { return background_; }
    // The characters of a row, right blanks trimmed, as UTF-8.
    std::string row_text(int row) const;
    // The rows scrolled off the top by line feeds, oldest first, as row_text gives them.
    const std::vector<std::string>& scrollback() const { return scrollback_; }

  private:
    void put(char32_t character);
    void line_feed();
    void control_sequence(std::string_view parameters, char final_byte);
    void colours(std::string_view parameters);
    std::string shown_foreground() const;

    int columns_, rows_;
    std::vector<ModelCell> cells_;
    int row_ = 0, column_ = 0;
    int saved_row_ = 0, saved_column_ = 0;
    std::vector<std::string> scrollback_;
    bool wrap_pending_ = false;
    std::string foreground_ = "39", background_ = "49";
    bool bold_ = false;
    bool reverse_ = false;  // the cell's colours swapped
    int bells_ = 0;
};

}  // namespace zorblane::testing
