// SPDX-License-Identifier: GPL-2.0-or-later
// Reading the terminal's answers.
#include "display/terminal/terminal_answers.h"

namespace zorblane {

// Sorts the terminal's decoded replies into one shared TerminalAnswers, control sequences in one
// function and string replies in the other. Both return true only when they recognise the reply
// and have stored it; otherwise they return false and leave the answers untouched.
bool read_answer(const ControlSequence& sequence, TerminalAnswers& answers) {
    const std::vector<int>& values = sequence.parameters;
    if (sequence.marker == '?') {
        switch (sequence.final_byte) {
            case 'c':
                // Drops the leading conformance level and keeps the feature codes: ESC [ ? 62 ; 4
                // c stores just 4.
                answers.device_attributes = std::vector<int>(values.begin() + 1, values.end());
                return true;
            case 'u':
                answers.kitty_keyboard_flags = sequence.parameter(0, 0);
                return true;
            case 'S':  // XTSMGRAPHICS's answer for the sixel geometry, if it succeeded
                if (!sequence.intermediates.empty() || values.size() < 4 || values[0] != 2 ||
                    values[1] != 0)
                    return false;
                answers.sixel_width = values[2];
                answers.sixel_height = values[3];
                return true;
            case 'y':
                if (sequence.intermediates == "$" && sequence.parameter(0, 0) == 2026) {
                    // Keeps the reported state as a number, not a yes or no: ESC [ ? 2026 ; 2 $ y
                    // stores 2.
                    answers.synchronized_output = sequence.parameter(1, 0);
                    return true;
                }
                return false;
            default:
                return false;
        }
    }
    if (sequence.marker == '\0' && sequence.intermediates.empty() && sequence.final_byte == 't' &&
        values.size() >= 3) {
        // Height comes before width in these size reports: ESC [ 6 ; 20 ; 10 t means cells 20 high
        // and 10 wide.
        if (values[0] == 6) {
            answers.cell_height = values[1];
            answers.cell_width = values[2];
            return true;
        }
        if (values[0] == 4) {
            answers.text_area_height = values[1];
            answers.text_area_width = values[2];
            return true;
        }
    }
    return false;
}

// Kitty's graphics answers come as ESC _ G keys ; OK ESC \ (or an error message after the ';').
bool read_string_answer(char kind, std::string_view body, TerminalAnswers& answers) {
    if (kind == 'P' && body.substr(0, 2) == ">|") {
        answers.version = std::string(body.substr(2));
        return true;
    }
    if (kind != '_' || body.empty() || body[0] != 'G') return false;
    const auto semicolon = body.find(';');
    if (semicolon == std::string_view::npos) return false;
    // An error message still counts as an answer: it stores false, yet the function returns true.
    answers.kitty_graphics = body.substr(semicolon + 1) == "OK";
    return true;
}

}  // namespace zorblane
