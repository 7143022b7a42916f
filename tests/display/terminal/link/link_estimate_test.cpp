// SPDX-License-Identifier: GPL-2.0-or-later
// The link's estimates from samples on a made-up clock: the least round trip and the most rate
// seen lately, each forgetting what is older than its memory, so that a link that changes is
// followed.
#include "display/terminal/link/link_estimate.h"

#include <gtest/gtest.h>

namespace zorblane {
namespace {

using namespace std::chrono_literals;
using Clock = LinkEstimate::Clock;

TEST(LinkEstimate, KeepsTheLeastRoundTripAndTheMostRateSeenLately) {
    const auto start = Clock::time_point{} + 1h;
    LinkEstimate link;
    EXPECT_EQ(link.round_trip(), std::nullopt);
    EXPECT_EQ(link.delivery_rate(), 0);
    link.add_round_trip(150ms, start);
    link.add_round_trip(400ms, start + 1s);  // queued behind a frame
    link.add_round_trip(160ms, start + 2s);
    EXPECT_EQ(link.round_trip(), Clock::duration(150ms));
    link.add_delivery_rate(50e3, start);
    link.add_delivery_rate(100e3, start + 1s);
    link.add_delivery_rate(70e3, start + 2s);  // a frame alone in flight shows less
    EXPECT_EQ(link.delivery_rate(), 100e3);

    // The link slows down, and its round trip grows: the old extremes are forgotten.
    link.add_delivery_rate(20e3, start + 1s + LinkEstimate::rate_memory + 1ms);
    EXPECT_EQ(link.delivery_rate(), 70e3);
    link.add_delivery_rate(20e3, start + 2s + LinkEstimate::rate_memory + 1ms);
    EXPECT_EQ(link.delivery_rate(), 20e3);
    link.add_round_trip(300ms, start + 2s + LinkEstimate::round_trip_memory + 1ms);
    EXPECT_EQ(link.round_trip(), Clock::duration(300ms));
}

TEST(LinkEstimate, WaitsForAnswersByTheRoundTripAndNeverLosesOneWithinASecond) {
    EXPECT_EQ(round_wait(0ms), Clock::duration(50ms));
    EXPECT_EQ(round_wait(150ms), Clock::duration(350ms));
    EXPECT_EQ(answer_lost_after(2ms), Clock::duration(1s)) << "a busy machine's pause";
    EXPECT_EQ(answer_lost_after(300ms), Clock::duration(2400ms));
}

}  // namespace
}  // namespace zorblane
