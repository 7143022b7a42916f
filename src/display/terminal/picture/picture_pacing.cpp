// SPDX-License-Identifier: GPL-2.0-or-later
// Frames in flight, counted by the answers that come back.
#include "display/terminal/picture/picture_pacing.h"

namespace zorblane {

void PicturePacing::take_answers(int answers) {
    while (answers_seen_ < answers) {
        ++answers_seen_;
        if (!frames_.empty()) frames_.pop_front();  // else an answer to some other query
    }
}

bool PicturePacing::ready(int answers, Clock::time_point now) {
    take_answers(answers);
    while (!frames_.empty() && now - frames_.front().sent >= lost_answer) frames_.pop_front();
    if (frames_.empty()) return true;
    return frames_.size() == 1 && frames_.front().bytes <= small_frame;
}

std::size_t PicturePacing::unanswered(int answers) {
    take_answers(answers);
    return frames_.size();
}

void PicturePacing::sent(std::size_t bytes, Clock::time_point now) {
    frames_.push_back({bytes, now});
}

}  // namespace zorblane
