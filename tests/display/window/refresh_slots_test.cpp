// SPDX-License-Identifier: GPL-2.0-or-later
// When the window draws: the demo's 70 frames a second on a simulated clock, held and drawn as
// the window display does (each frame held when due, drawn at its refresh unless the next frame
// is due first), against monitors slower and faster than the demo. Expected cadences come from
// the monitor: slower than the demo, a new frame at every refresh; faster, every frame once, on
// the first refresh at or after it is due, so the gaps are whole refreshes.
#include "display/window/refresh_slots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zorblane {
namespace {

using Clock = RefreshSlots::Clock;
using namespace std::chrono_literals;

Clock::duration period_of(double hertz) {
    return hertz > 0 ? std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(1 / hertz))
                     : Clock::duration::zero();
}

struct Drawing {
    int frame;
    Clock::time_point at;
};

// Two seconds of the demo's frames from start, each drawn where the window display would.
std::vector<Drawing> draw_frames(RefreshSlots& slots, Clock::time_point start) {
    std::vector<Drawing> drawn;
    const int frames = 140;
    for (int frame = 0; frame < frames; ++frame) {
        const Clock::time_point due = start + period_of(70) * frame;
        slots.hold(due);
        const Clock::time_point next_due = due + period_of(70);
        if (slots.held_refresh_before(next_due))
            drawn.push_back({frame, slots.refresh_for_held()});
        slots.release();
    }
    return drawn;
}

// The gaps between drawings, in refreshes of this period.
std::vector<double> gaps_in_refreshes(const std::vector<Drawing>& drawn, Clock::duration period) {
    std::vector<double> gaps;
    for (std::size_t i = 1; i < drawn.size(); ++i)
        gaps.push_back(std::chrono::duration<double>(drawn[i].at - drawn[i - 1].at) /
                       std::chrono::duration<double>(period));
    return gaps;
}

TEST(RefreshSlots, GivesASlowerMonitorANewFrameAtEveryRefresh) {
    for (const double hertz : {60.0, 50.0, 49.93, 59.94}) {
        SCOPED_TRACE(::testing::Message() << hertz << " Hz");
        RefreshSlots slots(period_of(hertz));
        const std::vector<Drawing> drawn = draw_frames(slots, Clock::time_point{1h});
        EXPECT_NEAR(static_cast<double>(drawn.size()), 2 * hertz, 1.5);
        for (const double gap : gaps_in_refreshes(drawn, period_of(hertz)))
            ASSERT_NEAR(gap, 1, 1e-6);
        // Each the newest frame due at its refresh.
        for (const Drawing& drawing : drawn) {
            const Clock::time_point due = Clock::time_point{1h} + period_of(70) * drawing.frame;
            ASSERT_LE(due, drawing.at);
            ASSERT_GT(due + period_of(70), drawing.at);
        }
    }
}

TEST(RefreshSlots, ShowsEveryFrameOnceOnAFasterMonitorAtWholeRefreshes) {
    const struct {
        double hertz;
        double shortest, longest;  // gaps, in refreshes
        double share_of_longest;   // of the gaps
    } cases[] = {
        {75, 1, 2, 1.0 / 14},
        {144, 2, 3, 1.0 / 17.5},
        {70, 1, 1, 1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(::testing::Message() << test.hertz << " Hz");
        RefreshSlots slots(period_of(test.hertz));
        const std::vector<Drawing> drawn = draw_frames(slots, Clock::time_point{1h});
        ASSERT_EQ(drawn.size(), 140u);
        const std::vector<double> gaps = gaps_in_refreshes(drawn, period_of(test.hertz));
        int longest = 0;
        for (const double gap : gaps) {
            ASSERT_NEAR(gap, std::round(gap), 1e-6) << "not a whole number of refreshes";
            ASSERT_GE(std::round(gap), test.shortest);
            ASSERT_LE(std::round(gap), test.longest);
            if (std::round(gap) == test.longest) ++longest;
        }
        EXPECT_NEAR(static_cast<double>(longest) / gaps.size(), test.share_of_longest, 0.02);
    }
}

TEST(RefreshSlots, DrawsEveryFrameWhenItIsDueWhereTheRateIsUnknown) {
    RefreshSlots slots;
    const Clock::time_point start{1h};
    const std::vector<Drawing> drawn = draw_frames(slots, start);
    ASSERT_EQ(drawn.size(), 140u);
    for (const Drawing& drawing : drawn)
        EXPECT_EQ(drawing.at, start + period_of(70) * drawing.frame);
}

TEST(RefreshSlots, KeepsItsGridThroughAStillScreenAndStartsAgainForAnotherRate) {
    const Clock::time_point start{1h};
    const Clock::duration period = period_of(60);
    RefreshSlots slots(period);
    slots.hold(start);
    EXPECT_EQ(slots.refresh_for_held(), start);
    slots.release();
    // Five seconds and a bit later, the grid is where it was.
    slots.hold(start + 5s + 3ms);
    EXPECT_EQ(slots.refresh_for_held(), start + period * 301);
    // The same rate again (the window moved on its monitor) leaves it be.
    slots.set_refresh_period(period);
    EXPECT_EQ(slots.refresh_for_held(), start + period * 301);
    slots.set_refresh_period(period_of(144));
    slots.hold(start + 6s + 1ms);
    EXPECT_EQ(slots.refresh_for_held(), start + 6s + 1ms);
}

TEST(RefreshSlots, LeavesAFrameOutWhenTheNextIsDueByItsRefresh) {
    const Clock::time_point start{1h};
    RefreshSlots slots(period_of(60));
    slots.hold(start);
    slots.release();
    slots.hold(start + 10ms);  // its refresh is at 16.7 ms
    EXPECT_TRUE(slots.held_refresh_before(start + 17ms));
    EXPECT_FALSE(slots.held_refresh_before(start + 16ms));
    slots.release();
    EXPECT_FALSE(slots.held_refresh_before(start + 1s));
}

TEST(RefreshSlots, FollowsThePresentsThatWaitForTheMonitor) {
    const Clock::time_point start{1h};
    const Clock::duration period = period_of(60);
    RefreshSlots slots(period);
    slots.hold(start);
    slots.release();
    // A present made 1 ms after its refresh waited till the next, 5 ms off the grid.
    slots.presented(start + 1ms, start + period + 5ms);
    slots.hold(start + period * 2);
    const Clock::time_point ahead = start + period + 5ms - period / 8;
    EXPECT_EQ(slots.refresh_for_held(), ahead + period);
    // A present that returned at once says nothing of the monitor.
    slots.presented(start + period * 2, start + period * 2 + 1ms);
    EXPECT_EQ(slots.refresh_for_held(), ahead + period);
}

}  // namespace
}  // namespace zorblane
