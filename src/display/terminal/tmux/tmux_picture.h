// SPDX-License-Identifier: GPL-2.0-or-later
// A picture inside tmux drawn on the terminal outside it: sixels go through tmux's passthrough,
// each with the cursor moved to the pane's place there, since tmux leaves the outer cursor
// wherever it last drew. The pane is followed as it moves; while it is where pictures cannot go
// (a second client, a window larger than the terminal) the display draws block symbols.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "display/terminal/picture/terminal_picture.h"
#include "display/terminal/tmux/tmux_pane.h"

namespace zorblane {

// The picture inside wrapped in the passthrough, placed at the pane's top left outside.
class TmuxPicture : public TerminalPicture {
  public:
    TmuxPicture(std::unique_ptr<TerminalPicture> inside, const TmuxPane& pane)
        : inside_(std::move(inside)), pane_(pane) {}

    PictureMargins margins() const override { return inside_->margins(); }
    DrawingCost cost() const override { return inside_->cost(); }
    // Impossible once a frame is longer than tmux passes on.
    Rendering render(const ScreenView& screen, const PictureLayout& layout, int terminal_columns,
                     std::string& out) override;
    void invalidate() override { inside_->invalidate(); }
    void remove(std::string& out) override { inside_->remove(out); }

  private:
    std::unique_ptr<TerminalPicture> inside_;
    TmuxPane pane_;
};

// Where pictures go through tmux: the pane found at the start, followed as it moves, for as long
// as tmux's client stays the terminal that was asked.
class TmuxRoute {
  public:
    // Asked again this often while the picture shows: a pane moved without a resize (swap-pane)
    // or shown by another client says nothing.
    static constexpr std::chrono::seconds watch_interval{1};

    explicit TmuxRoute(const TmuxPane& pane)
        : pane_(pane), client_(pane.client), active_(pane.active) {}

    // The pane pictures go to now; none while they cannot go through.
    const std::optional<TmuxPane>& pane() const { return pane_; }
    // Whether the pane is the active one, as tmux last told: only that one gets the answers of
    // the terminal outside, as typed keys.
    bool active() const { return active_; }
    // Takes tmux's answer (none when it gave none): pictures go to the pane it tells of, if they
    // may go there.
    void follow(const std::optional<TmuxPane>& answer);
    // Whether the answer puts pictures where they go now (or, as now, nowhere).
    bool same_place(const TmuxPane& answer) const;
    // Asks tmux now and then without waiting; an answer that puts the pictures elsewhere, once
    // it has come, for the route to follow.
    std::optional<TmuxPane> watch(std::chrono::steady_clock::time_point now);

  private:
    bool usable(const TmuxPane& answer) const;

    std::optional<TmuxPane> pane_;
    std::string client_;  // the client's terminal the terminal outside was asked through
    bool active_;
    TmuxPaneWatch watch_;
    std::chrono::steady_clock::time_point next_watch_{};
};

}  // namespace zorblane
