// SPDX-License-Identifier: GPL-2.0-or-later
// The cell's size in pixels, followed while the program runs: a terminal that answered it is
// asked again on every resize (a font size change changes the cell), and the picture follows the
// answer when it comes; otherwise the window size's pixels are measured again.
#pragma once

#include <functional>
#include <string_view>

#include "display/common/terminal_session.h"
#include "display/terminal/input/terminal_answers.h"
#include "display/terminal/picture/picture_layout.h"
#include "display/terminal/probe/terminal_features.h"

namespace zorblane {

class CellSize {
  public:
    CellSize() = default;
    // From the start-up answers and the terminal's size then; what else tells the cell is
    // looked at only where they do not.
    CellSize(const TerminalAnswers& answers, const TerminalSize& size, CellEvidence evidence = {});

    // 0 x 0 while unknown.
    CellPixels cell() const { return cell_; }
    CellSource source() const { return source_; }
    // After a resize to size: the question to send the terminal, or nothing when the window
    // size or the X window's steps tell the cell, which is taken now (a font size change
    // changes both). A default font's cell is kept.
    std::string_view resized(const TerminalAnswers& answers, const TerminalSize& size);
    // Called every frame: true once an answer read since gave a new cell. size is asked (of the
    // kernel) only for a new text area, the one answer measured over the cells.
    bool take_answer(const TerminalAnswers& answers, const std::function<TerminalSize()>& size);

  private:
    CellEvidence evidence_;
    CellPixels cell_;
    CellSource source_ = CellSource::unknown;
    CellPixels answer_;                // the answer last taken
    int text_area_answers_taken_ = 0;  // text area answers already taken
};

}  // namespace zorblane
