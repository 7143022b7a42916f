// SPDX-License-Identifier: GPL-2.0-or-later
// What a terminal says of itself in answer to the start-up queries, read from the control
// sequences and control strings it sends back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/terminal/input/control_sequence.h"

namespace zorblane {

enum class ColourReadBack {
    direct,   // the 24-bit colour, as set
    indexed,  // one of 256 (mlterm keeps the nearest of its palette)
    none,     // no colour, or the terminal cannot say
};

// The image ids of the kitty graphics probes: the query, and the frame edit of a test image.
inline constexpr int kitty_query_image = 31;
inline constexpr int kitty_frame_edit_image = 32;

struct TerminalAnswers {
    std::optional<std::vector<int>> device_attributes;     // primary DA: 4 means sixels
    int device_attributes_answers = 0;                     // how many came, one a round of queries
    std::optional<std::vector<int>> secondary_attributes;  // CSI > kind ; version ; ... c
    std::optional<int> kitty_keyboard_flags;               // CSI ? flags u
    std::optional<int> synchronized_output;  // DECRPM for mode 2026: 1 or 2 = supported
    std::optional<bool> kitty_graphics;      // the graphics query's OK (or an error)
    std::optional<bool> kitty_frame_edits;   // the test image's frame edit: OK (or an error)
    // DECRQSS of the graphic rendition just set to a 24-bit colour: what came back.
    std::optional<ColourReadBack> colour_read_back;
    std::optional<int> cell_height, cell_width;            // CSI 6 ; h ; w t, in pixels
    std::optional<int> text_area_height, text_area_width;  // CSI 4 ; h ; w t, in pixels
    int text_area_answers = 0;                             // how many came
    std::optional<int> sixel_width, sixel_height;          // XTSMGRAPHICS: CSI ? 2 ; 0 ; w ; h S
    int cursor_position_due = 0;                   // cursor position queries sent, unanswered yet
    int cursor_reports = 0;                        // cursor position reports read
    std::optional<int> cursor_row, cursor_column;  // CSI row ; column R, counted from 1
    // The second report: where a test character written after the first left the cursor.
    std::optional<int> tested_row, tested_column;
    std::optional<std::string> version;  // XTVERSION: DCS > | name(version) ST
};

// The largest size or position believed from an answer, in pixels or cells: the kernel's window
// size holds no more. An answer with a number beyond it (or a position of 0) is still taken as an
// answer, never a key, but what it says is not, and what an earlier answer said is forgotten.
inline constexpr int max_answered_size = 65535;

// Takes what an answer sequence says into answers; false when the sequence is no answer.
bool read_answer(const ControlSequence& sequence, TerminalAnswers& answers);

// The same for a control string: kind is the byte after ESC ('_' for APC, 'P' for DCS, ...),
// body what stands between it and the string terminator.
bool read_string_answer(char kind, std::string_view body, TerminalAnswers& answers);

}  // namespace zorblane
