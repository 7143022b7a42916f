// SPDX-License-Identifier: GPL-2.0-or-later
// Which of the demo's frames the window draws when the monitor refreshes at another rate than the
// demo's clock: the first frame due in each of the monitor's refreshes. The refreshes are a grid
// of periods that runs on by itself, so a 60 Hz monitor gets a frame in each of its 60 refreshes
// from a demo that makes 70, evenly, and a monitor of 70 Hz or more gets all 70. Skipping by the
// time since the last drawing instead (as long as 0.9 of a refresh must have passed) draws every
// second frame of a 70 a second demo on a 60 Hz monitor, 35 a second.
#pragma once

#include <chrono>

namespace zorblane {

class RefreshSlots {
  public:
    using Clock = std::chrono::steady_clock;

    // A zero period (the monitor's rate unknown, as on Xvfb) takes every frame.
    explicit RefreshSlots(Clock::duration refresh_period = {});
    void set_refresh_period(Clock::duration refresh_period);

    // Whether the frame due at this time (on the demo's clock, not when it was got to) is the
    // first of a refresh, and so to be drawn. Called only for frames with something new to show.
    bool take(Clock::time_point frame_time);

  private:
    Clock::duration period_{};
    Clock::duration slack_{};  // how early a frame may come for its refresh, for the clock's jitter
    Clock::time_point next_{};  // when the next refresh begins; none before the first frame
};

}  // namespace zorblane
