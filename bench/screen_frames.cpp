// SPDX-License-Identifier: GPL-2.0-or-later
// For scripts/bench: counts the frames an X server receives for a window over some seconds,
// through the DAMAGE extension, so that a terminal emulator's figures are what reached its
// window rather than what the program wrote, and where in the window they were drawn.
//   screen-frames DISPLAY WINDOW SECONDS
// Prints "F frames a second, longest gap G ms, drawn within W x H at X, Y", or one line on
// standard error and status 1.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/damage_counter.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: screen-frames DISPLAY WINDOW SECONDS\n");
        return 2;
    }
    char* end = nullptr;
    const double seconds = std::strtod(argv[3], &end);
    if (*end != '\0' || !(seconds > 0 && seconds <= 3600)) {
        std::fprintf(stderr, "screen-frames: SECONDS must be above 0 and at most 3600\n");
        return 2;
    }
    zorblane::testing::DamageCounter counter(argv[1], argv[2]);
    if (!counter.watching()) {
        std::fprintf(stderr, "screen-frames: cannot watch window %s on display %s\n", argv[2],
                     argv[1]);
        return 1;
    }
    const auto duration = std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    // An emulator may draw one frame in pieces several milliseconds apart (mlterm's large
    // pictures); the demo's frames are 14 ms apart, so drawing within 6 ms is one frame.
    constexpr long same_frame_milliseconds = 6;
    const zorblane::testing::DamageRecord record = counter.record_during(duration);
    std::vector<long> frames;
    for (const long time : record.frames) {
        if (frames.empty() || time - frames.back() > same_frame_milliseconds)
            frames.push_back(time);
    }
    const auto cadence = zorblane::testing::cadence_of(frames, duration);
    // The extent of every rectangle drawn: for a window that draws its bars once, its picture.
    int left = 0, top = 0, right = 0, bottom = 0;
    for (std::size_t i = 0; i < record.rectangles.size(); ++i) {
        const auto& drawn = record.rectangles[i];
        left = i == 0 ? drawn.x : std::min(left, drawn.x);
        top = i == 0 ? drawn.y : std::min(top, drawn.y);
        right = std::max(right, drawn.x + drawn.width);
        bottom = std::max(bottom, drawn.y + drawn.height);
    }
    std::printf("%.1f frames a second, longest gap %.0f ms, drawn within %d x %d at %d, %d\n",
                cadence.frames_per_second, cadence.longest_gap_milliseconds, right - left,
                bottom - top, left, top);
    return 0;
}
