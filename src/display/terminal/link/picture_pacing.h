// SPDX-License-Identifier: GPL-2.0-or-later
// Keeps the picture from running ahead of what the terminal has shown. Each picture frame is
// followed by the primary device attributes query, which every terminal answers in order, after
// drawing what came before it: its answer marks the frame as shown. From the answers come the
// link's round trip and delivery rate (as congestion control measures them), and frames are kept
// in flight as long as their bytes fit what the link delivers in a round trip plus a small queue:
// the link stays busy (70 frames a second where its rate allows, evenly spaced), and the farewell
// after Escape waits behind at most that queue, over any link. A frame that does not fit is
// dropped, never queued. On a fast terminal the answer is back long before the next frame and
// nothing changes.
//
// The output queue of the terminal device cannot serve: Linux reports 0 for a pseudo-terminal,
// and over ssh the bytes wait in sshd's and the network's buffers, not there.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

#include "display/terminal/link/link_estimate.h"

namespace zorblane {

class PicturePacing {
  public:
    using Clock = std::chrono::steady_clock;
    // What may wait in the link's queue beyond a round trip's worth of bytes (or one frame, where
    // that is more): the most a key waits for its effect to show, past the round trip.
    static constexpr std::chrono::milliseconds queue_allowance{50};
    // In flight before the link's rate is known: one frame, or any that add up to this.
    static constexpr std::size_t first_window = 16 * 1024;

    // answers: how many device attributes answers were asked for before the first frame (the
    // start-up rounds), whether or not they have come; link: what the start-up rounds measured.
    explicit PicturePacing(int answers = 0, LinkEstimate link = {});

    // The answers read so far, the latest of them read at answered.
    void take_answers(int answers, Clock::time_point answered);
    // Whether a frame may be drawn now.
    bool ready(Clock::time_point now);
    // A frame of that many bytes and its query were written.
    void sent(std::size_t bytes, Clock::time_point now);

    std::size_t unanswered() const { return frames_.size(); }
    std::size_t bytes_in_flight() const { return in_flight_; }
    // The bytes that may be in flight now; and once the rate has been found, as the report
    // tells it.
    std::size_t window() const;
    std::size_t found_window() const;
    const LinkEstimate& link() const { return link_; }
    // How long after a frame its answer may still come.
    Clock::duration answer_deadline() const;

  private:
    enum class Phase { starting, steady };
    std::size_t window(Phase phase) const;
    void drop_lost(Clock::time_point now);
    void end_round();

    struct Frame {
        std::size_t bytes;
        Clock::time_point sent;
        // What had been delivered when it was sent, and when the last of that was answered:
        // the rate is measured from there to its own answer.
        std::size_t delivered;
        Clock::time_point delivered_at;
        Clock::time_point first_sent;  // when the last frame answered before it was sent
    };
    std::deque<Frame> frames_;  // unanswered, oldest first
    int answers_seen_;
    LinkEstimate link_;
    std::size_t in_flight_ = 0;
    std::size_t delivered_ = 0;  // bytes answered in all
    Clock::time_point delivered_at_{}, first_sent_{};
    std::size_t last_frame_ = 0;  // the last frame's bytes: the next is taken to be as large
    Clock::time_point next_send_{};
    // Starting, the window is a few round trips' worth, so that it finds the link's rate in a few
    // round trips; once the rate stops growing, one round trip's worth.
    Phase phase_ = Phase::starting;
    std::size_t round_end_ = 0;  // a frame sent with this much delivered ends the round
    double rate_at_growth_ = 0;
    int rounds_without_growth_ = 0;
};

}  // namespace zorblane
