// SPDX-License-Identifier: GPL-2.0-or-later
// The frame loop against the plain statement of its rules, over every frame of every digit to
// the angle limit: the screen, the palette, the cursor, the pulse and the remembered corners
// must agree after each frame. Minutes in all, so labelled long; one test a digit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "demo/palette_pulse.h"
#include "demo/pyramid_frame.h"
#include "demo/sequence.h"
#include "plain_demo.h"

namespace zorblane {
namespace {

// What differs between the two after a frame, or the empty text.
std::string difference(const VgaAdapter& adapter, const PyramidState& pyramid,
                       const PulseState& pulse, const plain::Screen& screen,
                       const FrameGeometry& previous, const PulseState& plain_pulse) {
    const auto pixels = adapter.framebuffer().pixels();
    if (std::memcmp(pixels.data(), screen.pixels.data(), screen.pixels.size()) != 0) {
        const auto at = std::mismatch(pixels.begin(), pixels.end(), screen.pixels.begin());
        const auto index = at.first - pixels.begin();
        return "pixel (" + std::to_string(index % plain::screen_width) + ", " +
               std::to_string(index / plain::screen_width) + ") is " + std::to_string(*at.first) +
               ", the plain rules give " + std::to_string(*at.second);
    }
    if (adapter.palette() != screen.palette) return "the palette";
    if (adapter.cursor_row() != screen.cursor_row ||
        adapter.cursor_column() != screen.cursor_column)
        return "the cursor";
    if (pulse.level != plain_pulse.level || pulse.step != plain_pulse.step) return "the pulse";
    if (pyramid.previous != previous) return "the remembered corners";
    return "";
}

class FrameExactness : public ::testing::TestWithParam<char> {};

TEST_P(FrameExactness, FastAndPlainFrameLoopsAgreeAfterEveryFrameToTheAngleLimit) {
    VgaAdapter adapter;
    prepare_graphics_screen(adapter);
    PyramidState pyramid;
    PulseState pulse = pulse_start;
    plain::Screen screen = plain::prepared_screen();
    FrameGeometry previous;
    PulseState plain_pulse = pulse_start;

    const float speed = speed_for_key(static_cast<unsigned char>(GetParam()));
    long frames = 0;
    for (float angle = 1; !(angle > angle_limit); angle = next_angle(angle, speed)) {
        ++frames;
        frame_step(adapter, pyramid, angle);
        pulse_step(adapter, pulse);
        plain::frame_step(screen, previous, angle);
        plain::pulse_step(screen, plain_pulse);
        const std::string differs =
            difference(adapter, pyramid, pulse, screen, previous, plain_pulse);
        ASSERT_EQ(differs, "") << "frame " << frames << ", angle " << angle;
    }
    if (GetParam() == '1') {
        EXPECT_EQ(frames, 4165030);
    } else if (GetParam() == '9') {
        EXPECT_EQ(frames, 442559);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryDigit, FrameExactness,
                         ::testing::Values('1', '2', '3', '4', '5', '6', '7', '8', '9'),
                         [](const ::testing::TestParamInfo<char>& digit) {
                             return std::string("digit_") + digit.param;
                         });

}  // namespace
}  // namespace zorblane
