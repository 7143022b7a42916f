// SPDX-License-Identifier: GPL-2.0-or-later
// Paces presents to at most a given number a second by sleeping until each frame's time.
#pragma once

#include <chrono>

namespace zorblane {

class FramePacer {
  public:
    using Clock = std::chrono::steady_clock;

    // 0 frames a second means no pacing at all.
    explicit FramePacer(int frames_per_second);

    // Returns once the next frame is due. A display that falls behind by more than a frame starts
    // a new cadence rather than rushing to catch up.
    void wait();
    // When the frame just waited for was due: its place on the cadence, however late the wait
    // returned; the present time when unpaced.
    Clock::time_point frame_time() const {
        return frames_per_second_ > 0 ? next_ - period_ : Clock::now();
    }
    // When the frame after it is due; the present time when unpaced.
    Clock::time_point next_frame_time() const {
        return frames_per_second_ > 0 ? next_ : Clock::now();
    }
    int frames_per_second() const { return frames_per_second_; }

  private:
    int frames_per_second_;
    Clock::duration period_{};
    Clock::time_point next_{};
};

}  // namespace zorblane
