// SPDX-License-Identifier: GPL-2.0-or-later
// Carrying the program's bytes to a far terminal and its answers back, through a bottleneck
// queue: a chunk starts across the line when the one before has left, each byte taking 1 / rate,
// and arrives the one-way delay after it has left.
#include "support/far_link.h"

#include <algorithm>
#include <cmath>

namespace zorblane::testing {

FarLink::FarLink(PtyProgram& program, const LinkShape& shape)
    : program_(program),
      shape_(shape),
      one_way_(std::chrono::duration_cast<LinkClock::duration>(shape.round_trip) / 2),
      line_free_(LinkClock::now()),
      last_up_(LinkClock::now()) {}

void FarLink::send_down(std::string bytes, LinkClock::time_point now) {
    const LinkClock::time_point departs = std::max(now, line_free_);
    if (shape_.bytes_per_second > 0) {
        line_free_ =
            departs + std::chrono::duration_cast<LinkClock::duration>(std::chrono::duration<double>(
                          static_cast<double>(bytes.size()) / shape_.bytes_per_second));
    } else {
        line_free_ = departs;
    }
    down_.push_back({std::move(bytes), departs});
}

bool FarLink::deliver_down(FarEnd& far_end, LinkClock::time_point now) {
    bool delivered = false;
    while (!down_.empty()) {
        Chunk& chunk = down_.front();
        const auto crossed = now - one_way_ - chunk.departs;
        if (crossed < LinkClock::duration::zero()) break;
        // The bytes that have left by now, at the line's rate, each in whole.
        std::size_t arrived = chunk.bytes.size();
        if (shape_.bytes_per_second > 0) {
            const double bytes = std::floor(std::chrono::duration<double>(crossed).count() *
                                            shape_.bytes_per_second);
            arrived = std::min(arrived, static_cast<std::size_t>(bytes));
        }
        if (arrived > chunk.delivered) {
            const std::string answer = far_end.arrive(
                std::string_view(chunk.bytes).substr(chunk.delivered, arrived - chunk.delivered),
                now);
            chunk.delivered = arrived;
            delivered = true;
            if (!answer.empty()) send_up(answer, now);
        }
        if (chunk.delivered < chunk.bytes.size()) break;
        down_.pop_front();
    }
    return delivered;
}

void FarLink::send_up(const std::string& bytes, LinkClock::time_point now) {
    const LinkClock::time_point earliest = now + one_way_;
    if (shape_.piece_bytes == 0) {
        last_up_ = std::max(earliest, last_up_);
        up_.push_back({bytes, last_up_});
        return;
    }
    std::uniform_int_distribution<long long> gap(shape_.shortest_gap.count(),
                                                 shape_.longest_gap.count());
    for (std::size_t at = 0; at < bytes.size(); at += shape_.piece_bytes) {
        last_up_ = std::max(earliest, last_up_ + std::chrono::milliseconds(gap(gaps_)));
        up_.push_back({bytes.substr(at, shape_.piece_bytes), last_up_});
    }
}

bool FarLink::deliver_up(LinkClock::time_point now) {
    bool delivered = false;
    while (!up_.empty() && up_.front().arrives <= now) {
        // An answer on its way when the program ended is lost, as over ssh.
        if (!program_.output_ended()) program_.write(up_.front().bytes);
        up_.pop_front();
        delivered = true;
    }
    return delivered;
}

FarLink::Outcome FarLink::run(FarEnd& far_end, LinkClock::time_point deadline) {
    for (;;) {
        const LinkClock::time_point now = LinkClock::now();
        bool busy = deliver_down(far_end, now);
        if (far_end.done()) return Outcome::done;
        busy = deliver_up(now) || busy;
        const std::string typed = far_end.type(now, last_up_);
        if (!typed.empty()) send_up(typed, now);
        if (program_.output_ended() && down_.empty()) return Outcome::output_ended;
        if (now >= deadline) return Outcome::deadline;
        // The program's output is taken as it comes; the queues are looked at every millisecond.
        std::string bytes = program_.take_output(busy ? 0 : 1);
        if (!bytes.empty()) send_down(std::move(bytes), LinkClock::now());
    }
}

}  // namespace zorblane::testing
