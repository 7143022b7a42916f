// SPDX-License-Identifier: GPL-2.0-or-later
// The frame geometry in double precision against the rule's 64-bit values at every angle the nine
// digits reach before the angle limit: where it gives a frame, each of the eight singles is the
// rule's; the double values stay well inside the error bound the guard assumes; and it declines
// only rarely. One test a digit.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

#include "demo/pyramid_frame.h"
#include "demo/sequence.h"

namespace zorblane {
namespace {

// The rule's eight values for an angle, with a 64-bit mantissa, the phases unrounded.
std::array<long double, 8> rule_values(float angle) {
    const long double t = angle;
    long double sine[3], cosine[3];
    for (int phase = 0; phase < 3; ++phase) sincosl(t + 2 * phase, &sine[phase], &cosine[phase]);
    return {cosine[0] * 75 + 150, sine[0] * 20 + 150, cosine[1] * 75 + 150, sine[1] * 20 + 150,
            cosine[2] * 75 + 150, sine[2] * 20 + 150, cosine[0] * 70,       sine[0] * 20};
}

std::array<float, 8> fields(const FrameGeometry& g) {
    return {g.base0.x, g.base0.y, g.base1.x, g.base1.y, g.base2.x, g.base2.y, g.orbit.x, g.orbit.y};
}

class FrameGeometryEveryAngle : public ::testing::TestWithParam<char> {};

TEST_P(FrameGeometryEveryAngle, DoublePrecisionGivesTheRulesSinglesOrDeclines) {
    const float speed = speed_for_key(static_cast<unsigned char>(GetParam()));
    long angles = 0, declined = 0;
    long double largest_error = 0;
    for (float angle = 1; !(angle > angle_limit); angle = next_angle(angle, speed)) {
        ++angles;
        const std::array<long double, 8> rule = rule_values(angle);
        const FrameValues values = frame_values_in_double(angle);
        for (std::size_t i = 0; i < rule.size(); ++i)
            largest_error = std::max(largest_error, std::fabs(values[i] - rule[i]));
        const std::optional<FrameGeometry> geometry = frame_geometry_in_double(angle);
        if (!geometry) {
            ++declined;
            continue;
        }
        const std::array<float, 8> singles = fields(*geometry);
        for (std::size_t i = 0; i < rule.size(); ++i)
            ASSERT_EQ(singles[i], static_cast<float>(rule[i]))
                << "field " << i << ", angle " << angle;
    }
    std::cout << "digit " << GetParam() << ": " << angles << " angles, declined at " << declined
              << ", largest error " << static_cast<double>(largest_error) << "\n";
    EXPECT_LT(largest_error, frame_value_error / 10);
    EXPECT_LT(declined, angles / 10000) << "the fallback is meant to be rare";
}

INSTANTIATE_TEST_SUITE_P(EveryDigit, FrameGeometryEveryAngle,
                         ::testing::Values('1', '2', '3', '4', '5', '6', '7', '8', '9'),
                         [](const ::testing::TestParamInfo<char>& digit) {
                             return std::string("digit_") + digit.param;
                         });

}  // namespace
}  // namespace zorblane
