// SPDX-License-Identifier: GPL-2.0-or-later
// Following the cell's size through resizes and answers.
#include "display/terminal/probe/cell_size.h"

#include <utility>

#include "display/terminal/text/terminal_sequences.h"

namespace zorblane {

// Keeps the cell's size current by remembering which source first gave it. That source is fixed
// here and decides what a resize does: send a query again, measure at once, or keep the cell. When
// a query was sent, the new size arrives later through take_answer, which compares it with the
// last answer taken.
CellSize::CellSize(const TerminalAnswers& answers, const TerminalSize& size, CellEvidence evidence)
    : evidence_(std::move(evidence)) {
    const CellMeasure measured = measure_cell(answers, size, evidence_);
    source_ = measured.source;
    text_area_answers_taken_ = answers.text_area_answers;
    if (measured.source != CellSource::unknown) cell_ = answer_ = measured.cell;
}

std::string_view CellSize::resized(const TerminalAnswers& answers, const TerminalSize& size) {
    if (source_ == CellSource::cell_answer) return sequences::cell_size_query;
    if (source_ == CellSource::text_area_answer) return sequences::text_area_query;
    if (source_ == CellSource::default_font) return {};
    // Other sources are ignored here, so a failed measurement leaves the earlier cell in place.
    if (const CellMeasure measured = measure_cell(answers, size, evidence_);
        measured.source == CellSource::window_size || measured.source == CellSource::window_steps)
        cell_ = measured.cell;
    return {};
}

bool CellSize::take_answer(const TerminalAnswers& answers,
                           const std::function<TerminalSize()>& size) {
    TerminalSize measured_size;
    if (source_ == CellSource::text_area_answer) {
        // Only a text area answered after the resize belongs to the size the session now has.
        if (answers.text_area_answers == text_area_answers_taken_) return false;
        // Counted before measuring, so an answer that changes nothing is not measured again on the
        // next frame.
        text_area_answers_taken_ = answers.text_area_answers;
        measured_size = size();
    } else if (source_ != CellSource::cell_answer) {
        return false;
    }
    const CellMeasure measured = measure_cell(answers, measured_size);
    // A repeated answer is no change: going from 10 x 20 to 12 x 24 returns true once, then false.
    if (measured.source != source_ ||
        (measured.cell.width == answer_.width && measured.cell.height == answer_.height))
        return false;
    answer_ = cell_ = measured.cell;
    return true;
}

}  // namespace zorblane
