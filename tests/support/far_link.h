// SPDX-License-Identifier: GPL-2.0-or-later
// A long or thin line between the program on its pseudo-terminal and a terminal far away, as
// `ssh -t` makes one: the relay reads everything the program writes at once (as sshd does, so
// that its terminal never fills) and delivers it after the one-way delay, no faster than the
// line's rate; what the far terminal sends reaches the program after the same delay, whole or
// cut into pieces a gap apart, as a relay that splits answers does.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <random>
#include <string>
#include <string_view>

#include "support/pty_program.h"

namespace zorblane::testing {

using LinkClock = std::chrono::steady_clock;

struct LinkShape {
    std::chrono::milliseconds round_trip{0};
    // The program-to-terminal direction's rate in bytes a second; 0 for no limit. The other
    // direction carries keys and answers, too few bytes to be held up by any rate.
    double bytes_per_second = 0;
    // What the terminal sends is cut into pieces of this many bytes (0: left whole), each
    // arriving a gap between shortest_gap and longest_gap after the one before.
    std::size_t piece_bytes = 0;
    std::chrono::milliseconds shortest_gap{0}, longest_gap{0};
};

// The terminal at the link's far end.
class FarEnd {
  public:
    virtual ~FarEnd() = default;
    // The program's bytes that have just arrived; returns what the terminal answers at once.
    virtual std::string arrive(std::string_view bytes, LinkClock::time_point now) = 0;
    // What the terminal sends of itself by now (keys typed). all_in: when everything it sent
    // so far is in the program's input, later than now while some of it is on the way.
    virtual std::string type(LinkClock::time_point now, LinkClock::time_point all_in) = 0;
    // Whether it has seen all it waited for.
    virtual bool done() const = 0;
};

class FarLink {
  public:
    FarLink(PtyProgram& program, const LinkShape& shape);

    enum class Outcome {
        done,          // the far end has seen all it waited for
        output_ended,  // the program's side closed and all it wrote has arrived
        deadline,
    };
    // Carries bytes both ways, no more than a millisecond late, until one of the outcomes.
    Outcome run(FarEnd& far_end, LinkClock::time_point deadline);

  private:
    struct Chunk {
        std::string bytes;
        LinkClock::time_point departs;  // when its first byte starts across the line
        std::size_t delivered = 0;
    };
    struct Piece {
        std::string bytes;
        LinkClock::time_point arrives;
    };
    void send_down(std::string bytes, LinkClock::time_point now);
    void send_up(const std::string& bytes, LinkClock::time_point now);
    // Hands the far end what has arrived there by now; false when nothing had.
    bool deliver_down(FarEnd& far_end, LinkClock::time_point now);
    bool deliver_up(LinkClock::time_point now);

    PtyProgram& program_;
    LinkShape shape_;
    LinkClock::duration one_way_;
    std::deque<Chunk> down_;
    LinkClock::time_point line_free_;  // when the last chunk sent down has left
    std::deque<Piece> up_;
    LinkClock::time_point last_up_;  // when the last piece sent up arrives
    std::minstd_rand gaps_{1};
};

}  // namespace zorblane::testing
