// SPDX-License-Identifier: GPL-2.0-or-later
// The longest run there is: digit 1 to the angle limit, over four million frames, headless. The
// last frame must be exact and memory must not grow. Slow under the sanitizers, so kept apart.
#include <gtest/gtest.h>
#include <termios.h>

#include <fstream>
#include <optional>
#include <string>

#include "demo/sequence.h"
#include "support/expected_frame.h"
#include "support/image_compare.h"
#include "support/pty_program.h"
#include "support/scripted_display.h"

namespace zorblane {
namespace {

// Resident memory of the process's own (heap, stacks), not of the files it maps: library code
// paged in late, as the trigonometry's rare fallback is after 100,000 frames, is no growth.
long anonymous_kilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("RssAnon:")) return std::stol(line.substr(8));
    ADD_FAILURE() << "no RssAnon in /proc/self/status";
    return 0;
}

TEST(LongRun, DigitOneReachesTheAngleLimitWithTheLastFrameExactAndNoGrowth) {
    constexpr long frames = 4165030;
    VgaAdapter adapter;
    testing::ScriptedDisplay display({"1"}, Redirection::input_or_output,
                                     testing::ScriptedDisplay::AfterScript::no_more_keys);
    std::optional<IndexedImage> last;
    long resident_after_1000 = 0, resident_at_the_end = 0;
    long graphics_presents = 0;
    display.on_present = [&](const ScreenView& screen, int) {
        if (screen.mode != ScreenMode::graphics_320x200) return;
        if (++graphics_presents == 1000) resident_after_1000 = anonymous_kilobytes();
        if (graphics_presents == frames) {
            resident_at_the_end = anonymous_kilobytes();
            IndexedImage image;
            image.width = screen.width;
            image.height = screen.height;
            image.pixels.assign(screen.pixels.begin(), screen.pixels.end());
            image.palette.assign(screen.colours.begin(), screen.colours.end());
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
    // Four million frames would turn even a byte a frame into megabytes; a few pages of stack or
    // allocator slack are no growth.
    EXPECT_LE(resident_at_the_end, resident_after_1000 + 64) << "memory grew over the run";
}

TEST(LongRun, TheAngleLimitInATerminalEndsOnTheFarewellWithTheTerminalGivenBack) {
    // Keys from a pipe, the screen a (small) terminal, no pacing: 442,559 frames of block symbols.
    testing::PtyProgram program({"/bin/sh", "-c",
                                 std::string("{ printf 9; cat /dev/zero; } | '") + ZORBLANE_BINARY +
                                     "' --fps=0 --terminal-graphics=symbols"},
                                8, 4);
    EXPECT_EQ(program.wait_for_exit(std::chrono::minutes(5)), 0);
    const std::string& output = program.output();
    EXPECT_NE(output.find("THANX"), std::string::npos) << "the farewell screen";
    EXPECT_TRUE(output.ends_with("\x1b[?25h")) << "the restore sequence comes last";
    ASSERT_NE(output.rfind("\x1b[?1049h"), std::string::npos) << "the picture was shown";
    EXPECT_GT(output.rfind("\x1b[?1049l"), output.rfind("\x1b[?1049h"))
        << "the alternate screen was left";
    const unsigned modes = program.local_modes();
    EXPECT_TRUE((modes & ICANON) && (modes & ECHO) && (modes & ISIG)) << "termios given back";
}

}  // namespace
}  // namespace zorblane
