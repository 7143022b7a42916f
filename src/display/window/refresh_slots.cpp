// SPDX-License-Identifier: GPL-2.0-or-later
// The refresh grid.
#include "display/window/refresh_slots.h"

namespace zorblane {

RefreshSlots::RefreshSlots(Clock::duration refresh_period) {
    set_refresh_period(refresh_period);
}

void RefreshSlots::set_refresh_period(Clock::duration refresh_period) {
    period_ = refresh_period;
    // An eighth of 16.7 ms is 2.1 ms, short of the 2.4 ms by which a 70 a second frame is
    // shorter than a 60 Hz refresh, so two frames never share a 60 Hz refresh.
    slack_ = refresh_period / 8;
    next_ = {};
}

bool RefreshSlots::take(Clock::time_point frame_time) {
    if (period_ <= Clock::duration::zero()) return true;
    if (next_ != Clock::time_point{} && frame_time < next_ - slack_) return false;
    next_ = next_ == Clock::time_point{} ? frame_time + period_ : next_ + period_;
    // Nothing drawn for longer than a refresh (the prompt, a pause): the grid starts again here.
    if (next_ <= frame_time) next_ = frame_time + period_;
    return true;
}

}  // namespace zorblane
