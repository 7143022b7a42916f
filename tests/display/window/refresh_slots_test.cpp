// SPDX-License-Identifier: GPL-2.0-or-later
// Which frames the window draws: a second of the demo's 70 frames, on time or with the clock's
// jitter, against monitors slower and faster than the demo. Expected counts come from the rule
// that a monitor shows one frame a refresh: min(70, its rate) a second, and never two frames in a
// row left out where the monitor has a refresh for at least every second frame.
#include "display/window/refresh_slots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zorblane {
namespace {

using Clock = RefreshSlots::Clock;
using namespace std::chrono_literals;

Clock::duration period_of(int hertz) {
    return hertz > 0 ? std::chrono::duration_cast<Clock::duration>(1s) / hertz
                     : Clock::duration::zero();
}

struct Taken {
    int frames = 0;
    int longest_run_left_out = 0;
};

// A second and a half of frames at 70 a second, each due up to jitter late by a fixed pattern;
// counted over the last second.
Taken take_frames(int monitor_hertz, Clock::duration jitter) {
    RefreshSlots slots(period_of(monitor_hertz));
    const Clock::time_point start{1h};
    Taken taken;
    int left_out = 0;
    for (int frame = 0; frame < 105; ++frame) {
        const auto late = jitter * ((frame * 7) % 5) / 4;
        const bool drawn = slots.take(start + period_of(70) * frame + late);
        if (frame < 35) continue;
        if (drawn) {
            ++taken.frames;
            left_out = 0;
        } else {
            taken.longest_run_left_out = std::max(taken.longest_run_left_out, ++left_out);
        }
    }
    return taken;
}

TEST(RefreshSlots, DrawsOneFrameForEachRefreshOfASlowerMonitorAndEveryFrameOfAFasterOne) {
    const struct {
        int hertz;
        int frames;
    } cases[] = {{60, 60}, {50, 50}, {75, 70}, {144, 70}, {70, 70}, {0, 70}};
    for (const auto jitter : {Clock::duration::zero(), Clock::duration(1ms)}) {
        for (const auto& test : cases) {
            const Taken taken = take_frames(test.hertz, jitter);
            const double jitter_ms = std::chrono::duration<double, std::milli>(jitter).count();
            SCOPED_TRACE(
                (::testing::Message() << test.hertz << " Hz, jitter " << jitter_ms << " ms"));
            EXPECT_NEAR(taken.frames, test.frames, 1);
            EXPECT_LE(taken.longest_run_left_out, 1) << "frames left out in a row";
        }
    }
}

TEST(RefreshSlots, DrawsTheFirstFrameAfterAPauseAtOnce) {
    RefreshSlots slots(period_of(60));
    const Clock::time_point start{1h};
    EXPECT_TRUE(slots.take(start));
    EXPECT_FALSE(slots.take(start + 10ms));
    // The prompt showed nothing new for a while.
    EXPECT_TRUE(slots.take(start + 5s));
    EXPECT_FALSE(slots.take(start + 5s + period_of(70)));
    EXPECT_TRUE(slots.take(start + 5s + period_of(70) * 2));
}

TEST(RefreshSlots, StartsAgainWhenTheMonitorChanges) {
    RefreshSlots slots(period_of(30));
    const Clock::time_point start{1h};
    EXPECT_TRUE(slots.take(start));
    slots.set_refresh_period(period_of(144));
    EXPECT_TRUE(slots.take(start + period_of(70)));
}

}  // namespace
}  // namespace zorblane
