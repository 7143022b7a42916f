// SPDX-License-Identifier: GPL-2.0-or-later
// Keeps the picture from running ahead of what the terminal has shown. Each picture frame is
// followed by the primary device attributes query, which every terminal answers in order, after
// drawing what came before it: its answer marks the frame as shown. A new frame is drawn only
// when no frame is unanswered, or one small one; otherwise it is dropped, never queued, so that
// over a slow link (ssh through a thin line, whose buffers would hold seconds of frames) the
// farewell after Escape waits for at most about one frame. On a fast terminal the answer is back
// long before the next frame and nothing changes.
//
// The output queue of the terminal device cannot serve: Linux reports 0 for a pseudo-terminal,
// and over ssh the bytes wait in sshd's and the network's buffers, not there.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace zorblane {

class PicturePacing {
  public:
    using Clock = std::chrono::steady_clock;
    // A frame this small may follow another before that one is answered, so that the link stays
    // busy; it costs a 100 KB/s link 0.16 s.
    static constexpr std::size_t small_frame = 16 * 1024;
    // An answer not back after this is taken as lost (a terminal that answers only some queries).
    static constexpr std::chrono::seconds lost_answer{4};

    // answers: how many device attributes answers the decoder has read so far.
    explicit PicturePacing(int answers = 0) : answers_seen_(answers) {}

    // Whether a frame may be drawn now.
    bool ready(int answers, Clock::time_point now);
    // A frame of that many bytes and its query were written.
    void sent(std::size_t bytes, Clock::time_point now);
    // How many frames are not answered yet, with answers read so far.
    std::size_t unanswered(int answers);
    std::size_t unanswered() const { return frames_.size(); }

  private:
    void take_answers(int answers);

    struct Frame {
        std::size_t bytes;
        Clock::time_point sent;
    };
    std::deque<Frame> frames_;  // unanswered, oldest first
    int answers_seen_;
};

}  // namespace zorblane
