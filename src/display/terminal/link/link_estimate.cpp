// SPDX-License-Identifier: GPL-2.0-or-later
// The link's round trip and delivery rate, each the extreme of its recent samples.
#include "display/terminal/link/link_estimate.h"

#include <algorithm>

namespace zorblane {
namespace {

using Clock = LinkEstimate::Clock;

// Adds a sample to a windowed extreme: samples it outdoes can never be the extreme again.
template <typename Samples, typename Outdoes>
void add_sample(Samples& samples, typename Samples::value_type sample, Clock::duration memory,
                Outdoes outdoes) {
    while (!samples.empty() && !outdoes(samples.back().value, sample.value)) samples.pop_back();
    samples.push_back(sample);
    while (samples.front().at < sample.at - memory) samples.pop_front();
}

}  // namespace

void LinkEstimate::add_round_trip(Clock::duration taken, Clock::time_point now) {
    const double seconds =
        std::chrono::duration<double>(std::max(taken, Clock::duration{})).count();
    add_sample(round_trips_, {now, seconds}, round_trip_memory,
               [](double kept, double added) { return kept < added; });
}

void LinkEstimate::add_delivery_rate(double bytes_per_second, Clock::time_point now) {
    add_sample(rates_, {now, bytes_per_second}, rate_memory,
               [](double kept, double added) { return kept > added; });
}

std::optional<Clock::duration> LinkEstimate::round_trip() const {
    if (round_trips_.empty()) return std::nullopt;
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(round_trips_.front().value));
}

double LinkEstimate::delivery_rate() const {
    return rates_.empty() ? 0 : rates_.front().value;
}

Clock::duration round_wait(Clock::duration round_trip) {
    return 2 * round_trip + std::chrono::milliseconds(50);
}

Clock::duration answer_lost_after(Clock::duration round_trip) {
    return std::max<Clock::duration>(std::chrono::seconds(1), 8 * round_trip);
}

}  // namespace zorblane
