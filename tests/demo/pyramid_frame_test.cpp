// SPDX-License-Identifier: GPL-2.0-or-later
// The frame step: the pyramid's corners, and whole frames against screens built from the
// drawing rules alone.
#include "demo/pyramid_frame.h"

#include <gtest/gtest.h>

#include <cmath>

#include "demo/sequence.h"
#include "screen/line.h"
#include "support/expected_frame.h"
#include "support/image_compare.h"

namespace zorblane {
namespace {

// The graphics screen as the demo prepares it before its first frame.
VgaAdapter prepared_adapter() {
    VgaAdapter adapter;
    prepare_graphics_screen(adapter);
    return adapter;
}

TEST(FrameGeometry, PlacesTheCornersOfAngleOneWhereWorkedOutByHand) {
    // The expected values fit an ellipse around (150, 150) with radii 75 and 20, its corners at
    // angles 1, 3 and 5. For base0, x is 150 + 75 * 0.5403 = 190.5227 and y is 150 + 20 * 0.8415 =
    // 166.8294. The orbit is an offset, not a position: 70 * cos 1 and 20 * sin 1.
    const FrameGeometry geometry = frame_geometry(1.0f);
    // cos 1 = 0.5403023059, sin 1 = 0.8414709848; cos 3 = -0.9899924966; cos 5 = 0.2836621855.
    EXPECT_FLOAT_EQ(geometry.base0.x, 190.522673f);
    EXPECT_FLOAT_EQ(geometry.base0.y, 166.829420f);
    EXPECT_FLOAT_EQ(geometry.base1.x, 75.750563f);
    EXPECT_FLOAT_EQ(geometry.base2.x, 171.274664f);
    EXPECT_FLOAT_EQ(geometry.orbit.x, 37.821161f);
    EXPECT_FLOAT_EQ(geometry.orbit.y, 16.829420f);

    // The points add the orbit to each corner: base0 becomes 190.52 + 37.82 = 228.34 and 166.83 +
    // 16.83 = 183.66, the pixel (228, 184). The apex is (150, 50) moved by the same orbit.
    const FramePoints points = frame_points(geometry);
    const struct {
        Point point;
        long x, y;
    } corners[] = {{points.base0, 228, 184},
                   {points.base1, 114, 170},
                   {points.base2, 209, 148},
                   {points.apex, 188, 67}};
    for (const auto& corner : corners) {
        EXPECT_EQ(std::lrint(corner.point.x), corner.x);
        EXPECT_EQ(std::lrint(corner.point.y), corner.y);
    }
}

TEST(FrameGeometry, KeepsEveryPointOnScreenAndEveryEdgeLongerThanAPixel) {
    // 6.3 is just past 2 pi, so the loop covers a full turn. The x limits are 150 plus or minus 75
    // + 70. The top limit of 30 comes from the apex, 50 - 20, and the bottom limit of 190 from the
    // base, 150 + 20 + 20.
    for (float angle = 0; angle < 6.3f; angle += 0.01f) {
        const FramePoints p = frame_points(frame_geometry(angle));
        for (Point point : {p.base0, p.base1, p.base2, p.apex}) {
            ASSERT_GE(point.x, 5 - 0.5f);
            ASSERT_LE(point.x, 295 + 0.5f);
            ASSERT_GE(point.y, 30 - 0.5f);
            ASSERT_LE(point.y, 190 + 0.5f);
        }
        for (const Edge& edge : frame_edges(frame_geometry(angle))) {
            // The tightest case is two base corners 2 radians apart when their edge stands
            // vertical: 2 * 20 * sin 1 = 33.66 pixels.
            ASSERT_GT(std::hypot(edge.to.x - edge.from.x, edge.to.y - edge.from.y), 33) << angle;
        }
    }
}

TEST(FrameGeometry, TakesTheDoubleValuesWhereCertainAndTheRuleWhereAValueCouldRoundEitherWay) {
    const struct {
        float angle;
        bool declined;
    } cases[] = {{1.0f, false},
                 {100000.0f, false},
                 {0x1.3f44dp+11f, true},
                 {0x1.808dcep+12f, true},
                 {0x1.0c9b2ep+13f, true}};
    // A declined angle must still give the plain result through frame_geometry, so both checks run
    // on each case. The hexadecimal literals name the exact floats that trigger the fallback.
    for (const auto& angle_case : cases) {
        EXPECT_EQ(frame_geometry(angle_case.angle), frame_geometry_plain(angle_case.angle))
            << angle_case.angle;
        EXPECT_EQ(!frame_geometry_in_double(angle_case.angle), angle_case.declined)
            << angle_case.angle;
    }
}

TEST(FrameStep, DrawsTheFirstFrameEdgesAsWorkedOutByHand) {
    VgaAdapter adapter = prepared_adapter();
    PyramidState state;
    frame_step(adapter, state, 1.0f);
    const Framebuffer& screen = adapter.framebuffer();
    // Edge 1 runs from (114, 170) to (228, 184): n = 114, m = 14, so y steps first at k = 3.
    EXPECT_EQ(screen.at(114, 170), 9) << "base corner 1, last drawn by edge 5";
    // These are k = 2 and k = 3, on either side of the first step in y. The pixel (117, 170) stays
    // 0 because the step moves diagonally and does not light both rows.
    EXPECT_EQ(screen.at(116, 170), 1);
    EXPECT_EQ(screen.at(117, 171), 1);
    EXPECT_EQ(screen.at(117, 170), 0);
    EXPECT_EQ(screen.at(188, 67), 9) << "the apex";
    EXPECT_EQ(screen.at(228, 184), 9) << "base corner 0, last drawn by edge 4";
    EXPECT_EQ(state.previous, frame_geometry(1.0f));
}

TEST(FrameStep, FirstFrameErasesTheLineFromTheApexOfAnAllZeroFrame) {
    VgaAdapter adapter = prepared_adapter();
    // With a zero orbit the apex is at (150, 50) and the base corners all fall on (0, 0), so the
    // sides share this one line. Colour 5 is not an edge colour, so any pixel left over shows up
    // in the comparison.
    adapter.draw_line(150, 50, 0, 0, 5);  // what the all-zero previous frame would have drawn
    PyramidState state;
    frame_step(adapter, state, 1.0f);
    EXPECT_TRUE(testing::same_image(
        testing::image_from(testing::expected_frame(1.0f), adapter.palette()),
        testing::image_from(adapter.framebuffer(), adapter.palette()), "first_frame_erase"));
}

TEST(FrameStep, LeavesExactlyTheCurrentFrameAfterManyFrames) {
    const struct {
        char digit;
        int frames;
    } runs[] = {{'5', 1}, {'5', 2}, {'5', 100}, {'1', 1000}, {'9', 777}};
    for (const auto& run : runs) {
        VgaAdapter adapter = prepared_adapter();
        PyramidState state;
        const float speed = speed_for_key(static_cast<unsigned char>(run.digit));
        float angle = 1;
        for (int frame = 1; frame <= run.frames; ++frame) {
            // The first frame uses angle 1 itself, so a run of n frames advances n - 1 times and
            // angle ends as that of the last frame drawn, which the expected frame is built from.
            if (frame > 1) angle = next_angle(angle, speed);
            frame_step(adapter, state, angle);
        }
        const std::string name =
            std::string("frame_") + run.digit + "_" + std::to_string(run.frames);
        EXPECT_TRUE(testing::same_image(
            testing::image_from(testing::expected_frame(angle), adapter.palette()),
            testing::image_from(adapter.framebuffer(), adapter.palette()), name))
            << "digit " << run.digit << ", frame " << run.frames << ", angle " << angle;
    }
}

}  // namespace
}  // namespace zorblane
