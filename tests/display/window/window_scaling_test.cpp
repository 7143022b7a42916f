// Placing and scaling the picture in a window.
#include "display/window/window_scaling.h"

#include <gtest/gtest.h>

namespace zorblane {
namespace {

TEST(WindowScaling, KeepsFourByThreeWithBarsAndWholeNumberPrescaling) {
    const struct {
        int window_width, window_height, source_width, source_height;
        WindowRect picture;
        int prescale_x, prescale_y;
        bool exact;
    } cases[] = {
        {1600, 1200, 320, 200, {0, 0, 1600, 1200}, 5, 6, true},  // 5 x 6: every pixel whole
        {960, 720, 320, 200, {0, 0, 960, 720}, 3, 3, false},
        {1920, 1080, 320, 200, {240, 0, 1440, 1080}, 4, 5, false},  // bars left and right
        {800, 1000, 320, 200, {0, 200, 800, 600}, 2, 3, false},     // bars above and below
        {720, 540, 720, 400, {0, 0, 720, 540}, 1, 1, false},        // the text screen
        {100, 75, 320, 200, {0, 0, 100, 75}, 1, 1, false},          // smaller than the picture
    };
    for (const auto& test : cases) {
        const WindowScaling scaling = window_scaling(test.window_width, test.window_height,
                                                     test.source_width, test.source_height);
        EXPECT_EQ(scaling.picture.x, test.picture.x)
            << test.window_width << " x " << test.window_height;
        EXPECT_EQ(scaling.picture.y, test.picture.y)
            << test.window_width << " x " << test.window_height;
        EXPECT_EQ(scaling.picture.width, test.picture.width)
            << test.window_width << " x " << test.window_height;
        EXPECT_EQ(scaling.picture.height, test.picture.height)
            << test.window_width << " x " << test.window_height;
        EXPECT_EQ(scaling.prescale_x, test.prescale_x)
            << test.window_width << " x " << test.window_height;
        EXPECT_EQ(scaling.prescale_y, test.prescale_y)
            << test.window_width << " x " << test.window_height;
        EXPECT_EQ(scaling.exact, test.exact) << test.window_width << " x " << test.window_height;
    }
}

TEST(WindowScaling, StartsAtThreeTimesThePictureOrWhatFitsTheDesktop) {
    EXPECT_EQ(initial_window(1920, 1080).width, 960);
    EXPECT_EQ(initial_window(1920, 1080).height, 720);
    EXPECT_EQ(initial_window(0, 0).width, 960);
    const WindowRect small = initial_window(800, 600);
    EXPECT_LE(small.height, 540);
    EXPECT_EQ(small.width * 3, small.height * 4);
}

}  // namespace
}  // namespace zorblane
