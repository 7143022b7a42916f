// The longest run there is: digit 1 to the angle limit, over four million frames, headless. The
// last frame must be exact and memory must not grow. Slow under the sanitizers, so kept apart.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <optional>

#include "demo/sequence.h"
#include "support/expected_frame.h"
#include "support/image_compare.h"
#include "support/scripted_display.h"

namespace zorblane {
namespace {

long peak_kilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(LongRun, DigitOneReachesTheAngleLimitWithTheLastFrameExactAndNoGrowth) {
    constexpr long frames = 4165030;
    VgaAdapter adapter;
    testing::ScriptedDisplay display({"1"}, Redirection::input_or_output,
                                     testing::ScriptedDisplay::AfterScript::no_more_keys);
    std::optional<IndexedImage> last;
    long peak_after_1000 = 0, peak_at_the_end = 0;
    long graphics_presents = 0;
    display.on_present = [&](const ScreenView& screen, int) {
        if (screen.mode != ScreenMode::graphics_320x200) return;
        if (++graphics_presents == 1000) peak_after_1000 = peak_kilobytes();
        if (graphics_presents == frames) {
            peak_at_the_end = peak_kilobytes();
            IndexedImage image;
            image.width = screen.width;
            image.height = screen.height;
            image.pixels.assign(screen.pixels.begin(), screen.pixels.end());
            image.palette = scaled_palette(*screen.palette, 256);
            last = std::move(image);
        }
    };
    EXPECT_EQ(run_demo(adapter, display), 0);
    EXPECT_EQ(graphics_presents, frames);
    ASSERT_TRUE(last);

    float angle = 1;
    const float speed = speed_for_key('1');
    for (long frame = 1; frame < frames; ++frame) angle = next_angle(angle, speed);
    EXPECT_TRUE(testing::same_image(
        testing::image_from(testing::expected_frame(angle), testing::expected_palette(frames)),
        *last, "long_run_last_frame"))
        << "angle " << angle;
    EXPECT_EQ(peak_at_the_end, peak_after_1000) << "memory grew over the run";
}

}  // namespace
}  // namespace zorblane
