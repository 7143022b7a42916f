// SPDX-License-Identifier: GPL-2.0-or-later
// Frame pacing by the steady clock.
#include "display/common/frame_pacer.h"

#include <thread>

namespace zorblane {

// Keeps a cadence in next_: a wait in time sleeps until it and moves it on by one period_.
FramePacer::FramePacer(int frames_per_second) : frames_per_second_(frames_per_second) {
    if (frames_per_second > 0) {
        period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) /
                  frames_per_second;
    }
}

void FramePacer::wait() {
    if (frames_per_second_ <= 0) return;
    const Clock::time_point now = Clock::now();
    // At 50 frames a second, a call 5 ms late keeps the cadence; one 20 ms late restarts it.
    if (next_ == Clock::time_point{} || now >= next_ + period_) {
        next_ = now + period_;
        return;
    }
    if (now < next_) std::this_thread::sleep_until(next_);
    next_ += period_;
}

}  // namespace zorblane
