// SPDX-License-Identifier: GPL-2.0-or-later
// What a terminal can do, from its answers to start-up queries and, where a terminal cannot be
// asked, from its environment and its kind: sixels, kitty graphics and keyboard, synchronized
// output, cell size, colour depth and block symbols.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "display/common/terminal_session.h"
#include "display/terminal/input/terminal_answers.h"
#include "display/terminal/picture/picture_layout.h"
#include "display/terminal/picture/sixel_picture.h"
#include "display/terminal/picture/symbol_picture.h"
#include "display/terminal/picture/terminal_picture.h"
#include "display/terminal/probe/terminal_environment.h"
#include "display/terminal/text/terminal_cells.h"
#include "display/terminal/tmux/tmux_pane.h"

namespace zorblane {

// The largest cell, in pixels, believed from a terminal's answer.
inline constexpr int max_cell_pixels = 512;

struct TerminalFeatures {
    bool answered = false;  // the terminal answered at all
    // The link's round trip, from the first round of queries to its last answer; through tmux's
    // passthrough, the terminal outside's. Nothing when no answer came.
    std::optional<std::chrono::steady_clock::duration> round_trip;
    bool sixels = false;
    bool kitty_graphics = false;
    bool kitty_frame_edits = false;  // confirmed by the terminal's answer to a test edit
    bool kitty_keyboard = false;
    bool synchronized_output = false;
    // The block symbols the terminal draws best: sextants where it is known to draw them
    // itself, halves where its quadrants leave gaps between cells.
    SymbolSet symbols = SymbolSet::quadrants;
    // Whether UTF-8 is shown: the locale says so, or the terminal decodes nothing else (kitty,
    // foot, WezTerm).
    bool utf8 = true;
    // The locale says UTF-8 but the terminal showed the test character's two bytes as two
    // characters: it gets ASCII, as in the C locale.
    bool utf8_refused = false;
    // The most pictures a second the terminal takes (Emacs's term draws slowly); 0: any.
    int picture_rate = 0;
    CellPixels cell;
    // Where the cursor stood at the start, counted from 1; 0 when the terminal did not say.
    int cursor_row = 0, cursor_column = 0;
    PixelSize largest_sixel_image;  // 0 x 0 when the terminal does not say
    UnpaintedSixels unpainted_sixels = UnpaintedSixels::cleared;
    ColourDepth colours = ColourDepth::ansi16;
    // The block-symbol picture's: rxvt-unicode keeps a few slots for 24-bit colours and reuses
    // them, recolouring cells drawn before, as the picture's red pulses; it gets 256 there.
    ColourDepth picture_colours = ColourDepth::ansi16;
    std::string colours_reason, symbols_reason;  // why, in a few words
    // Inside tmux, when the picture goes through its passthrough to the terminal outside
    // (sixels to xterm): the pane as tmux told it, its place on that terminal.
    std::optional<TmuxPane> passthrough;
    std::string tmux_reason;  // what was found of tmux and the terminal outside; empty outside
};

// Where the cell's size in pixels was found, best first.
enum class CellSource { cell_answer, text_area_answer, window_size, unknown };
struct CellMeasure {
    CellPixels cell;
    CellSource source = CellSource::unknown;
};
// The cell's size: the terminal's own answer (CSI 16 t), else its text area (CSI 14 t, all VTE
// gives) over the cells the size holds, else the pixels the kernel was told; unknown when none
// is plausible.
CellMeasure measure_cell(const TerminalAnswers& answers, const TerminalSize& size);

// The best way the terminal shows the picture, and why in a few words.
TerminalGraphics best_graphics(const TerminalFeatures& features, std::string* why = nullptr);

// Features from the answers collected so far (none at all for a terminal that did not answer).
TerminalFeatures features_from(const TerminalAnswers& answers,
                               const TerminalEnvironment& environment);

}  // namespace zorblane
