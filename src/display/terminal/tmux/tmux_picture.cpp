// SPDX-License-Identifier: GPL-2.0-or-later
// Pictures through tmux, and the pane they follow.
#include "display/terminal/tmux/tmux_picture.h"

namespace zorblane {

// The picture is built in a string of its own because it is wrapped as a whole; out gains nothing
// when the result is impossible.
Rendering TmuxPicture::render(const ScreenView& screen, const PictureLayout& layout,
                              int terminal_columns, std::string& out) {
    PictureLayout outside = layout;
    // A layout top of 2 in a pane at row 5 becomes row 7 outside.
    outside.top += pane_.row;
    outside.left += pane_.column;
    std::string picture;
    if (inside_->render(screen, outside, terminal_columns, picture) == Rendering::impossible)
        return Rendering::impossible;
    if (picture.empty()) return Rendering::done;
    std::string wrapped = tmux_passthrough(picture);
    // tmux would show a longer string as text.
    if (wrapped.size() > tmux_passthrough_limit) return Rendering::impossible;
    out += wrapped;
    return Rendering::done;
}

bool TmuxRoute::usable(const TmuxPane& answer) const {
    // Another client may be another terminal, which may keep sixels.
    return answer.pictures && answer.client == client_;
}

// No answer clears the pane but leaves active_ as last told.
void TmuxRoute::follow(const std::optional<TmuxPane>& answer) {
    pane_ = answer && usable(*answer) ? answer : std::nullopt;
    if (answer) active_ = answer->active;
}

bool TmuxRoute::same_place(const TmuxPane& answer) const {
    // With either side missing, the place is the same only if both are: an unusable answer while
    // pane_ is already empty changes nothing.
    if (!usable(answer) || !pane_) return !usable(answer) && !pane_;
    return answer.row == pane_->row && answer.column == pane_->column;
}

// Leaves pane_ alone: the caller must hand the returned answer to follow().
std::optional<TmuxPane> TmuxRoute::watch(std::chrono::steady_clock::time_point now) {
    if (!watch_.asking() && now >= next_watch_) {
        watch_.start();
        next_watch_ = now + watch_interval;
        return std::nullopt;
    }
    if (!watch_.asking()) return std::nullopt;
    const std::optional<TmuxPane> answer = watch_.take();
    // Taken even from an answer that is then dropped because the pane has not moved.
    if (answer) active_ = answer->active;
    if (!answer || same_place(*answer)) return std::nullopt;
    return answer;
}

}  // namespace zorblane
