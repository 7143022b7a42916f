// SPDX-License-Identifier: GPL-2.0-or-later
// Replaying a terminal's output onto a model screen as xterm would.
#include "support/model_terminal.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "display/common/utf8.h"

namespace zorblane::testing {
namespace {

// Replays terminal output onto a grid of cells stored row by row. feed() cuts the bytes into
// escape sequences, control bytes and UTF-8 characters; control_sequence() moves the cursor,
// erases or hands SGR parameters to colours(), and put() writes a character in the colours then in
// force. Cursor, colours and the pending wrap carry over from one feed() to the next, but a
// sequence or character cut off at the end is dropped, so each call needs whole ones. Control
// sequences and bytes the model does not know throw, so that a test cannot pass on output it
// misread.
std::vector<std::string> split(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (true) {
        const std::size_t end = std::min(text.find(';', at), text.size());
        parts.emplace_back(text.substr(at, end - at));
        if (end >= text.size()) break;
        at = end + 1;
    }
    return parts;
}

// Empty, unreadable and zero parameters all give the fallback, since from_chars leaves value alone
// when it fails. With a fallback of 1, a cursor move by 0 goes one cell, as a terminal does it.
int number(const std::string& text, int fallback) {
    int value = fallback;
    if (!text.empty()) std::from_chars(text.data(), text.data() + text.size(), value);
    return value == 0 ? fallback : value;
}

// A foreground's parameters as the background of that colour, and the other way: 94 and 104,
// 38;5;n and 48;5;n.
std::string swapped(const std::string& colour) {
    const int code = number(colour.substr(0, colour.find(';')), 0);
    // Tested from the highest range down, so each colour meets its own: 97 becomes 107, 107
    // becomes 97, 49 becomes 39 and 38 becomes 48.
    const int other = code >= 100  ? code - 10
                      : code >= 90 ? code + 10
                      : code >= 40 ? code - 10
                                   : code + 10;
    // A colour without a semicolon has npos here, which min turns into its length, so the tail is
    // empty. For 38;5;12 the tail is ;5;12 and the result 48;5;12.
    return std::to_string(other) + colour.substr(std::min(colour.find(';'), colour.size()));
}

}  // namespace

ModelTerminal::ModelTerminal(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns) * rows) {}

std::string ModelTerminal::row_text(int row) const {
    std::string text;
    // Only the character counts as blank or not, so coloured blanks are trimmed too. A row of
    // blanks takes last to -1 and gives an empty text.
    int last = columns_ - 1;
    while (last >= 0 && at(row, last).character == U' ') --last;
    for (int column = 0; column <= last; ++column) append_utf8(at(row, column).character, text);
    return text;
}

void ModelTerminal::put(char32_t character) {
    // A character in the last column leaves the cursor on it, and only the next character wraps.
    // On 80 columns the 80th stays in column 79 of its row and the 81st goes to column 0 of the
    // next.
    if (wrap_pending_) {
        column_ = 0;
        row_ = std::min(row_ + 1, rows_ - 1);
        wrap_pending_ = false;
    }
    ModelCell& cell = cells_[static_cast<std::size_t>(row_ * columns_ + column_)];
    cell = {character, shown_foreground(), background_};
    // Bold brightens before the swap: bold 34 on 49 shows as 94 on 49, and reversed is stored as
    // 39 on 104.
    if (reverse_) cell = {character, swapped(background_), swapped(shown_foreground())};
    if (column_ == columns_ - 1) {
        wrap_pending_ = true;
    } else {
        ++column_;
    }
}

// Worked out at each use while foreground_ keeps what was set, so switching bold off brings the
// plain colour back for later characters.
std::string ModelTerminal::shown_foreground() const {
    // Bold brightens the eight ANSI colours, as xterm's boldColors has it by default.
    if (bold_ && foreground_.size() == 2 && foreground_[0] == '3' && foreground_[1] != '9') {
        std::string bright = foreground_;
        bright[0] = '9';
        return bright;
    }
    return foreground_;
}

void ModelTerminal::colours(std::string_view parameters) {
    const std::vector<std::string> parts = split(parameters);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // An empty parameter counts as 0, so a sequence with no parameters at all resets
        // everything.
        const int code = number(parts[i], 0);
        // Takes an extended colour as one string: five parts for kind 2 (38;2;r;g;b), otherwise
        // three (38;5;n). It leaves i on the last part taken, for the loop to step past. In
        // 1;38;5;12;7 it starts at index 1, stores 38;5;12 and ends at 3, so 7 is read next as
        // reverse. A colour with parts missing throws from at().
        auto take = [&](std::string& target) {
            const int kind = number(parts.at(i + 1), 0);
            const std::size_t count = kind == 2 ? 5 : 3;
            target.clear();
            for (std::size_t j = i; j < i + count; ++j) target += (j > i ? ";" : "") + parts.at(j);
            i += count - 1;
        };
        if (code == 0) {
            foreground_ = "39";
            background_ = "49";
            bold_ = false;
            reverse_ = false;
        } else if (code == 1 || code == 22) {
            bold_ = code == 1;
        } else if (code == 7 || code == 27) {
            reverse_ = code == 7;
        } else if (code == 38) {
            take(foreground_);
        } else if (code == 48) {
            take(background_);
        } else if (code == 39 || (code >= 30 && code <= 37) || (code >= 90 && code <= 97)) {
            foreground_ = parts[i];
        } else if (code == 49 || (code >= 40 && code <= 47) || (code >= 100 && code <= 107)) {
            background_ = parts[i];
        } else {
            throw std::runtime_error("unexpected SGR parameter " + parts[i]);
        }
    }
}

void ModelTerminal::control_sequence(std::string_view parameters, char final_byte) {
    // Private sequences, such as those that hide the cursor or switch modes, change nothing the
    // model keeps.
    if (!parameters.empty() &&
        (parameters[0] == '?' || parameters[0] == '>' || parameters[0] == '<'))
        return;
    // split() gives one empty part for empty parameters, so parts[0] is always there.
    const std::vector<std::string> parts = split(parameters);
    const int first = number(parts[0], 1);
    switch (final_byte) {
        case 'A':
            row_ = std::max(row_ - first, 0);
            break;
        case 'B':
            row_ = std::min(row_ + first, rows_ - 1);
            break;
        case 'C':
            column_ = std::min(column_ + first, columns_ - 1);
            break;
        case 'D':
            column_ = std::max(column_ - first, 0);
            break;
        case 'H':
            // Positions count from 1 on the wire and from 0 here: 5;10 is row 4, column 9, and no
            // parameters mean the top left corner. Positions beyond the screen stop at its edge.
            row_ = std::clamp(first - 1, 0, rows_ - 1);
            column_ = std::clamp(number(parts.size() > 1 ? parts[1] : "", 1) - 1, 0, columns_ - 1);
            break;
        case 'J':
            // Erased cells take the background now in force, not the default one. The cursor stays
            // where it is.
            for (ModelCell& cell : cells_) cell = {U' ', "39", background_};
            break;
        case 'K':  // erase to the end of the line
            for (int column = column_; column < columns_; ++column)
                cells_[static_cast<std::size_t>(row_ * columns_ + column)] = {U' ', "39",
                                                                              background_};
            break;
        case 'm':
            colours(parameters);
            return;
        case 'c':  // device attribute, window and cursor reports are queries: nothing shows
        case 't':
        case 'n':
            return;
        default:
            throw std::runtime_error("unexpected control sequence final " +
                                     std::string(1, final_byte));
    }
    // Moving or erasing cancels a pending wrap. Colours and queries returned earlier and keep it,
    // so a colour change after the last column does not stop the next character from wrapping.
    wrap_pending_ = false;
}

// Down a row; on the bottom row the screen scrolls and its top row goes to the scrollback.
void ModelTerminal::line_feed() {
    wrap_pending_ = false;
    if (row_ + 1 < rows_) {
        ++row_;
        return;
    }
    // The row's text has to be saved before its cells go. Taking one row off the front and adding
    // one at the end keeps the grid at rows times columns, which at() and put() index by.
    scrollback_.push_back(row_text(0));
    cells_.erase(cells_.begin(), cells_.begin() + columns_);
    cells_.resize(cells_.size() + static_cast<std::size_t>(columns_), {U' ', "39", background_});
}

void ModelTerminal::feed(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        // Unsigned, because as a signed char the bytes of a UTF-8 character would be negative and
        // pass for control bytes.
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte == 0x1B && at + 1 < bytes.size() && bytes[at + 1] == '[') {
            // Parameters run up to the first byte from 0x40 to 0x7E, which is the final one: after
            // the bracket, 5;10H gives the parameters 5;10 and the final H.
            std::size_t end = at + 2;
            while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
            if (end == bytes.size()) break;  // cut short: the rest is an unfinished sequence
            control_sequence(bytes.substr(at + 2, end - at - 2), bytes[end]);
            at = end + 1;
        } else if (byte == 0x1B && at + 1 < bytes.size() &&
                   (bytes[at + 1] == '_' || bytes[at + 1] == 'P')) {
            // A control string: kitty graphics, sixels. Output cut short (a terminal that hung
            // up) may end inside one, which then takes the rest.
            const std::size_t end = bytes.find("\x1b\\", at + 2);
            if (end == std::string_view::npos) break;
            at = end + 2;
        } else if (byte == 0x1B && at + 1 < bytes.size() &&
                   (bytes[at + 1] == '7' || bytes[at + 1] == '8')) {
            // DECSC and DECRC: the cursor saved, and put back where it was.
            if (bytes[at + 1] == '7') {
                saved_row_ = row_;
                saved_column_ = column_;
            } else {
                row_ = saved_row_;
                column_ = saved_column_;
                wrap_pending_ = false;
            }
            at += 2;
        } else if (byte == '\r') {
            column_ = 0;
            wrap_pending_ = false;
            ++at;
        } else if (byte == '\n') {
            // The column is kept; only a carriage return goes back to column 0.
            line_feed();
            ++at;
        } else if (byte == '\a') {
            ++bells_;
            ++at;
        } else if (byte < 0x20) {
            // An ESC that starts none of the forms above ends here as well.
            throw std::runtime_error("unexpected control byte " + std::to_string(byte));
        } else {
            const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
            if (at + static_cast<std::size_t>(length) > bytes.size())
                break;  // a character cut short
            // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
            // E2 94 80 starts as 2, becomes 0x94 and then 0x2500.
            char32_t value = length == 1 ? byte : byte & (0x7F >> length);
            for (int i = 1; i < length; ++i)
                value = (value << 6) | (static_cast<unsigned char>(bytes[at + i]) & 0x3F);
            put(value);
            at += static_cast<std::size_t>(length);
        }
    }
}

}  // namespace zorblane::testing
