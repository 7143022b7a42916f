// SPDX-License-Identifier: GPL-2.0-or-later
// The refresh grid.
#include "display/window/refresh_slots.h"

namespace zorblane {

RefreshSlots::RefreshSlots(Clock::duration refresh_period) {
    set_refresh_period(refresh_period);
}

void RefreshSlots::set_refresh_period(Clock::duration refresh_period) {
    if (refresh_period == period_) return;
    period_ = refresh_period;
    phase_.reset();
}

void RefreshSlots::hold(Clock::time_point due) {
    held_due_ = due;
    if (period_ > Clock::duration::zero() && !phase_) phase_ = due;
}

RefreshSlots::Clock::time_point RefreshSlots::refresh_for_held() const {
    const Clock::time_point due = *held_due_;
    if (period_ <= Clock::duration::zero() || !phase_) return due;
    // The refreshes before the frame is due, rounded up: that many periods from the phase.
    const Clock::duration since = due - *phase_;
    Clock::rep periods = since / period_;
    if (since - periods * period_ > Clock::duration::zero()) ++periods;
    return *phase_ + periods * period_;
}

void RefreshSlots::presented(Clock::time_point called, Clock::time_point returned) {
    // The grid runs an eighth of a refresh ahead of the monitor, so that a present made on it
    // waits that long and no more; one that waited longer came late for its refresh.
    if (period_ > Clock::duration::zero() && returned - called > period_ / 4)
        phase_ = returned - period_ / 8;
}

}  // namespace zorblane
