// SPDX-License-Identifier: GPL-2.0-or-later
// The tmux pane the program runs in, as tmux itself tells it: whether pictures may go through
// to the terminal outside (allow-passthrough) and where on that terminal the pane stands.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "display/common/child_process.h"

namespace zorblane {

// What tmux is asked (display-message -p), in this order, one word each.
extern const char* const tmux_pane_format;

struct TmuxPane {
    bool passthrough = false;  // allow-passthrough is on for the pane
    // Pictures may go through: passthrough is on, at most one client shows the window (through
    // this session or one grouped with it), the pane lies wholly on that client's terminal and
    // is not in a mode (copy mode).
    bool pictures = false;
    // The active pane of the window shown: the one that gets the keys, and so the answers of
    // the terminal outside.
    bool active = false;
    std::string why;          // why pictures may not go through, or where they go
    int row = 0, column = 0;  // the pane's top left on the terminal outside, counted from 0
    std::string client;       // the terminal of the client that shows it (its tty)
};

// Reads tmux's answer to tmux_pane_format; nothing for an answer not of that form.
std::optional<TmuxPane> read_tmux_pane(std::string_view answer);

// Asks the tmux server of TMUX about the pane of TMUX_PANE, running tmux itself with fixed
// arguments and that pane's id (no shell; its input and error output /dev/null) and waiting at
// most timeout; nothing when TMUX_PANE is no pane id, or tmux cannot be run, fails or does not
// answer in time.
std::optional<TmuxPane> ask_tmux_pane(std::chrono::milliseconds timeout);

// tmux answers in a few milliseconds.
inline constexpr std::chrono::milliseconds tmux_answer_wait{100};

// Has tmux draw its client's terminal anew (refresh-client): every cell written again, which
// takes away a picture left where the pane no longer is. False when tmux could not be run or
// failed.
bool redraw_tmux_client(std::chrono::milliseconds timeout);

// The same question asked without waiting for the answer: while the picture runs tmux is asked
// now and then whether the pane moved without a resize (swap-pane) or another client took it.
class TmuxPaneWatch {
  public:
    TmuxPaneWatch() = default;
    ~TmuxPaneWatch();  // a question still unanswered is given up
    TmuxPaneWatch(const TmuxPaneWatch&) = delete;
    TmuxPaneWatch& operator=(const TmuxPaneWatch&) = delete;

    bool asking() const { return tmux_.has_value(); }
    void start();  // asks, unless a question is under way already
    // tmux's answer once it has come, after which the watch asks nothing until started again;
    // nothing while it has not come, or when tmux failed or took a second or more. Never waits.
    std::optional<TmuxPane> take();

  private:
    std::optional<ChildProcess> tmux_;
    std::string answer_;
    bool output_ended_ = false;
    ChildProcess::Clock::time_point deadline_;
};

// What goes through tmux to the terminal outside: the bytes in tmux's passthrough string, each
// ESC doubled.
std::string tmux_passthrough(std::string_view bytes);

// tmux drops a control string longer than this (its input buffer's limit, 1 MiB) and shows
// the rest as text.
inline constexpr std::size_t tmux_passthrough_limit = 1024 * 1024 - 64;

}  // namespace zorblane
