// SPDX-License-Identifier: GPL-2.0-or-later
// The frames of the run's rate that the screens of a recording take: each screen the nearest one
// to its time, or, when the screen before took that (two screens within one frame's time), the
// next, so that no screen is merged away; the times catch up at the next pause.
#pragma once

#include <algorithm>
#include <cmath>

namespace zorblane {

class FrameSlots {
  public:
    explicit FrameSlots(int frames_per_second) : frames_per_second_(frames_per_second) {}

    // The frame for a screen shown at seconds, after every frame taken before.
    long take(double seconds) {
        const long nearest = std::lround(seconds * frames_per_second_);
        last_ = taken_ ? std::max(nearest, last_ + 1) : nearest;
        taken_ = true;
        return last_;
    }
    // The frame a screen at seconds would take, without taking it.
    long nearest(double seconds) const { return std::lround(seconds * frames_per_second_); }
    long last() const { return last_; }
    int frames_per_second() const { return frames_per_second_; }
    bool any_taken() const { return taken_; }
    double seconds_of(long frame) const { return static_cast<double>(frame) / frames_per_second_; }

  private:
    int frames_per_second_;
    long last_ = 0;
    bool taken_ = false;
};

}  // namespace zorblane
