// SPDX-License-Identifier: GPL-2.0-or-later
// When the window draws the demo's frames on a monitor that refreshes at another rate than the
// demo's clock: at the monitor's refreshes, a grid of periods, each showing the newest frame due
// at or before it. A 60 Hz monitor so gets a new frame at every refresh from a demo that makes
// 70, one refresh apart each time, and a monitor of 70 Hz or more every frame once, on the first
// refresh at or after it is due (at 144 Hz two refreshes apart, three about one frame in 17).
// Drawing each frame when the demo makes it instead, the first of each refresh, follows the
// demo's cadence: at 60 Hz one gap in six is two refreshes long.
//
// Where a present waits for the monitor (vsync on a GPU), the grid takes its phase from the
// presents' returns; elsewhere it runs on by itself from the first frame held.
#pragma once

#include <chrono>
#include <optional>

namespace zorblane {

class RefreshSlots {
  public:
    using Clock = std::chrono::steady_clock;

    // A zero period (the monitor's rate unknown, as on Xvfb) draws every frame when it is due.
    explicit RefreshSlots(Clock::duration refresh_period = {});
    // Another rate starts the grid again at the next frame held; the same one leaves it be.
    void set_refresh_period(Clock::duration refresh_period);
    Clock::duration refresh_period() const { return period_; }

    // A frame with something new to show, due at this time on the demo's clock; it takes the
    // place of one still waiting for its refresh.
    void hold(Clock::time_point due);
    bool holding() const { return held_due_.has_value(); }
    // Forgets the frame held, drawn or not to be drawn.
    void release() { held_due_.reset(); }
    // When the frame held is drawn: the first refresh at or after its due time. Only while
    // holding.
    Clock::time_point refresh_for_held() const;
    // Whether a frame is held whose refresh comes before this time. Before the demo's next frame
    // is due, it is still the newest at its refresh (on a monitor slower than the demo the next
    // may be due first, and is the one to show there); before now, its refresh has come.
    bool held_refresh_before(Clock::time_point time) const {
        return holding() && refresh_for_held() < time;
    }

    // A present was called at one time and returned at another. One that waited for a good part
    // of a refresh waited for the monitor, and returned at its refresh: the grid follows it.
    // Only for presents that wait for the monitor; others return whenever they are done.
    void presented(Clock::time_point called, Clock::time_point returned);

  private:
    Clock::duration period_{};
    std::optional<Clock::time_point> phase_;  // a refresh: the grid is every period from it
    std::optional<Clock::time_point> held_due_;
};

}  // namespace zorblane
