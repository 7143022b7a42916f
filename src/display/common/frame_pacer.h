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
    int frames_per_second() const { return frames_per_second_; }

  private:
    int frames_per_second_;
    Clock::duration period_{};
    Clock::time_point next_{};
};

}  // namespace zorblane
