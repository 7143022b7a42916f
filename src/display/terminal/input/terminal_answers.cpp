// SPDX-License-Identifier: GPL-2.0-or-later
// Reading the terminal's answers.
#include "display/terminal/input/terminal_answers.h"

#include <algorithm>

namespace zorblane {
namespace {

bool within(int value, int lowest) {
    return value >= lowest && value <= max_answered_size;
}

// A pair of sizes (or a position) taken together when both are believable; an answer that is
// not leaves none, rather than an earlier answer's pair that no longer holds.
void take_pair(int first, int second, int lowest, std::optional<int>& first_into,
               std::optional<int>& second_into) {
    if (within(first, lowest) && within(second, lowest)) {
        first_into = first;
        second_into = second;
    } else {
        first_into.reset();
        second_into.reset();
    }
}

}  // namespace

bool read_answer(const ControlSequence& sequence, TerminalAnswers& answers) {
    const std::vector<int>& values = sequence.parameters;
    if (sequence.marker == '?') {
        switch (sequence.final_byte) {
            case 'c':
                answers.device_attributes = std::vector<int>(values.begin() + 1, values.end());
                ++answers.device_attributes_answers;
                return true;
            case 'u':
                answers.kitty_keyboard_flags = sequence.parameter(0, 0);
                return true;
            case 'S':  // XTSMGRAPHICS's answer for the sixel geometry, if it succeeded
                if (!sequence.intermediates.empty() || values.size() < 4 || values[0] != 2 ||
                    values[1] != 0)
                    return false;
                take_pair(values[2], values[3], 0, answers.sixel_width, answers.sixel_height);
                return true;
            case 'y':
                if (sequence.intermediates == "$" && sequence.parameter(0, 0) == 2026) {
                    // DECRPM's states are 0 to 4.
                    const int state = sequence.parameter(1, 0);
                    answers.synchronized_output =
                        state <= 4 ? std::optional<int>(state) : std::nullopt;
                    return true;
                }
                return false;
            default:
                return false;
        }
    }
    if (sequence.marker == '\0' && sequence.final_byte == 'R' && sequence.intermediates.empty() &&
        answers.cursor_position_due > 0 && values.size() == 2) {
        --answers.cursor_position_due;
        // The first report is the start's cursor, the second the test character's.
        if (answers.cursor_reports++ == 0) {
            take_pair(values[0], values[1], 1, answers.cursor_row, answers.cursor_column);
        } else {
            take_pair(values[0], values[1], 1, answers.tested_row, answers.tested_column);
        }
        return true;
    }
    if (sequence.marker == '>' && sequence.final_byte == 'c' && sequence.intermediates.empty()) {
        answers.secondary_attributes = values;
        return true;
    }
    if (sequence.marker == '\0' && sequence.intermediates.empty() && sequence.final_byte == 't' &&
        values.size() >= 3) {
        if (values[0] == 6) {
            take_pair(values[1], values[2], 0, answers.cell_height, answers.cell_width);
            return true;
        }
        if (values[0] == 4) {
            take_pair(values[1], values[2], 0, answers.text_area_height, answers.text_area_width);
            ++answers.text_area_answers;
            return true;
        }
    }
    return false;
}

namespace {

// The value of key in a kitty graphics answer's "i=31,r=1" part; -1 when it is missing.
int key_value(std::string_view keys, char key) {
    for (std::size_t at = 0; at < keys.size();) {
        const std::size_t end = std::min(keys.find(',', at), keys.size());
        const std::string_view pair = keys.substr(at, end - at);
        if (pair.size() > 2 && pair[0] == key && pair[1] == '=') {
            int value = 0;
            for (const char digit : pair.substr(2)) {
                if (digit < '0' || digit > '9' || value > 1'000'000) return -1;
                value = value * 10 + (digit - '0');
            }
            return value;
        }
        at = end + 1;
    }
    return -1;
}

}  // namespace

// Kitty's graphics answers come as ESC _ G keys ; OK ESC \ (or an error message after the ';');
// DECRQSS's as DCS 1 $ r setting ST (0 $ r when the terminal cannot say).
bool read_string_answer(char kind, std::string_view body, TerminalAnswers& answers) {
    if (kind == 'P' && body.substr(0, 2) == ">|") {
        answers.version = std::string(body.substr(2));
        return true;
    }
    if (kind == 'P' && body.size() >= 3 && body.substr(1, 2) == "$r") {
        // The rendition set just before the request: 38;2;1;2;3, which a terminal that keeps
        // 24-bit colours gives back in its own spelling (38:2::1:2:3, 38:2:1:2:3, 38;2;1;2;3).
        const std::string_view setting = body.substr(3);
        auto has = [&](const char* part) { return setting.find(part) != std::string_view::npos; };
        answers.colour_read_back = body[0] != '1'                 ? ColourReadBack::none
                                   : has("38:2:") || has("38;2;") ? ColourReadBack::direct
                                   : has("38:5:") || has("38;5;") ? ColourReadBack::indexed
                                                                  : ColourReadBack::none;
        return true;
    }
    if (kind != '_' || body.empty() || body[0] != 'G') return false;
    const auto semicolon = body.find(';');
    if (semicolon == std::string_view::npos) return false;
    const bool ok = body.substr(semicolon + 1) == "OK";
    if (key_value(body.substr(1, semicolon - 1), 'i') == kitty_frame_edit_image) {
        answers.kitty_frame_edits = ok;
    } else {
        answers.kitty_graphics = ok;
    }
    return true;
}

}  // namespace zorblane
