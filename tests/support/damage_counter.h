// SPDX-License-Identifier: GPL-2.0-or-later
// Counts the frames an X server receives for one window, and where in the window they were drawn,
// through the DAMAGE extension on a connection of its own: what reaches the screen, not what the
// program believes it drew.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace zorblane::testing {

// A rectangle of the window, in its own coordinates.
struct DamagedRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const DamagedRect&, const DamagedRect&) = default;
};

// What the server received over some time: the time of each frame, in milliseconds, and every
// distinct rectangle drawn, in the order first seen.
struct DamageRecord {
    std::vector<long> frames;
    std::vector<DamagedRect> rectangles;
};

class DamageCounter {
  public:
    // Watches the window (an X window id, as xdotool prints it) on the display (":N").
    DamageCounter(const std::string& display, const std::string& window);
    ~DamageCounter();
    DamageCounter(const DamageCounter&) = delete;
    DamageCounter& operator=(const DamageCounter&) = delete;

    // Whether the server has the extension and the window could be watched.
    bool watching() const { return damage_ != 0; }
    // The server's times, in milliseconds, of each frame drawn into the window during the
    // duration. Drawing requests within two milliseconds of each other are one frame.
    std::vector<long> frames_during(std::chrono::milliseconds duration);
    // The same, with the rectangles drawn.
    DamageRecord record_during(std::chrono::milliseconds duration);

  private:
    void* display_ = nullptr;
    unsigned long damage_ = 0;
    unsigned long parts_ = 0;  // the region each damage is taken into
    int event_base_ = 0;
};

struct FrameCadence {
    double frames_per_second = 0;
    double longest_gap_milliseconds = 0;
    // The share of the gaps between frames that are longer than this.
    double share_of_gaps_over(double milliseconds) const;
    std::vector<long> gaps;
};

// Frames a second and the gaps between frames, from the server's frame times over the duration.
FrameCadence cadence_of(const std::vector<long>& frame_times, std::chrono::milliseconds duration);

}  // namespace zorblane::testing
