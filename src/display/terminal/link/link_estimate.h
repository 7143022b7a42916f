// SPDX-License-Identifier: GPL-2.0-or-later
// What is known of the link to the terminal, read from the answers to queries every terminal
// answers in order (primary device attributes): its round trip, the least time an answer took
// lately (queueing only adds to it), and the rate it delivers at, the most bytes a second seen
// lately (a link not kept busy only shows less). Over ssh both are the far terminal's, whatever
// sits between: sshd's buffers, the network, a rate limit, the terminal's own drawing.
#pragma once

#include <chrono>
#include <deque>
#include <optional>

namespace zorblane {

class LinkEstimate {
  public:
    using Clock = std::chrono::steady_clock;
    // Samples older than these are forgotten, so that a link that changes is followed: the
    // round trip is long-lived, the rate must follow a link that slows down.
    static constexpr std::chrono::seconds round_trip_memory{10};
    static constexpr std::chrono::seconds rate_memory{3};

    // An answer that took taken from its query, come at now.
    void add_round_trip(Clock::duration taken, Clock::time_point now);
    // Bytes a second delivered, measured over answers come by now.
    void add_delivery_rate(double bytes_per_second, Clock::time_point now);

    // Nothing until an answer came.
    std::optional<Clock::duration> round_trip() const;
    // Bytes a second; 0 until measured.
    double delivery_rate() const;

  private:
    struct Sample {
        Clock::time_point at;
        double value;
    };
    // Kept monotonic (increasing for the least, decreasing for the most), so that the front is
    // the answer: each sample goes in and out once.
    std::deque<Sample> round_trips_, rates_;
};

// How long a round of queries is waited for once the round trip is known: its answers come a
// round trip after they were asked, plus the terminal's own time.
LinkEstimate::Clock::duration round_wait(LinkEstimate::Clock::duration round_trip);
// An answer not back after this is taken as lost (a terminal that answers only some queries);
// a second at least, so that a busy machine's pause or a terminal's slow drawing loses nothing.
LinkEstimate::Clock::duration answer_lost_after(LinkEstimate::Clock::duration round_trip);

}  // namespace zorblane
