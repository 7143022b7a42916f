// SPDX-License-Identifier: GPL-2.0-or-later
// The palette pulse: the levels of attributes 14 and 13 frame by frame, over three periods, against
// levels worked out by hand at the turning points rather than a copy of the step.
#include "demo/palette_pulse.h"

#include <gtest/gtest.h>

#include <map>

namespace zorblane {
namespace {

TEST(PalettePulse, FollowsTheTableAndRepeatsEvery64Frames) {
    const std::map<int, std::pair<int, int>> table = {
        {1, {2, 31}},  {2, {3, 30}},  {31, {32, 1}}, {32, {31, 0}},
        {33, {30, 1}}, {63, {0, 31}}, {64, {1, 32}}, {65, {2, 31}},
    };
    VgaAdapter adapter;
    adapter.set_screen_mode(13);
    PulseState state = pulse_start;
    std::vector<std::pair<int, int>> levels;
    for (int frame = 1; frame <= 64 * 3; ++frame) {
        pulse_step(adapter, state);
        const Rgb6 credit = adapter.palette()[14], title = adapter.palette()[13];
        ASSERT_EQ(credit.green + credit.blue + title.green + title.blue, 0) << "only red moves";
        ASSERT_LE(credit.red, 32);
        ASSERT_LE(title.red, 32);
        levels.push_back({credit.red, title.red});
        if (auto expected = table.find(frame); expected != table.end()) {
            EXPECT_EQ(levels.back(), expected->second) << "frame " << frame;
        }
        if (frame > 64) {
            EXPECT_EQ(levels.back(), levels[frame - 65]) << "frame " << frame;
        }
        // Attribute 13 shows 32 minus what attribute 14 was given one frame earlier.
        const int previous_credit = frame == 1 ? 1 : levels[frame - 2].first;
        EXPECT_EQ(title.red, 32 - previous_credit) << "frame " << frame;
    }
}

}  // namespace
}  // namespace zorblane
