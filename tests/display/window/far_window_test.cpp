// SPDX-License-Identifier: GPL-2.0-or-later
// The program in a window on an X server reached over a link as ssh -X makes one: a private
// Xvfb without shared memory, reached through a relay on 127.0.0.1 that adds a round trip and
// limits the rate toward the server. What a person over such a link meets is measured at the
// server: how soon the window is on screen, the frames that reach it (DAMAGE) and the bytes each
// took on the link, how soon Escape ends the run, and the picture itself, which the server
// enlarges by whole pixels at a whole-number scale. Without XRender on the server the window
// still draws, as on a local display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "support/background_program.h"
#include "support/command_output.h"
#include "support/damage_counter.h"
#include "support/delaying_relay.h"
#include "support/screenshot_match.h"
#include "support/xvfb_session.h"

namespace zorblane {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// ssh -X's link: 20 ms there and back, 10 MB/s.
constexpr testing::RelayShape ssh_link{20ms, 10e6};

// The relay listens at a port of 6000 + N, which Xlib dials for DISPLAY=127.0.0.1:N.
struct FarDisplay {
    FarDisplay(const std::vector<std::string>& server_options, int width = 1280, int height = 1024)
        : x(width, height, testing::WindowManager::none, server_options),
          relay("/tmp/.X11-unix/X" + x.display().substr(1), ssh_link, 18700, 18799) {}
    std::string display() const { return "127.0.0.1:" + std::to_string(relay.port() - 6000); }

    testing::XvfbSession x;
    testing::DelayingRelay relay;
};

// The program on the far display, as on a machine without a sound card.
std::string program_on(const FarDisplay& far, const std::string& arguments) {
    return "env -u WAYLAND_DISPLAY -u SDL_AUDIODRIVER -u SDL_VIDEODRIVER -u SDL_RENDER_DRIVER "
           "ALSA_CARD=99 PULSE_SERVER=unix:/nonexistent DISPLAY=" +
           far.display() + " '" ZORBLANE_BINARY "' --display=window " + arguments;
}

fs::path scratch(const std::string& name) {
    const fs::path folder = fs::path(ZORBLANE_TEST_OUTPUT) / "far_window" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// The window, once the server shows it; empty when it did not by the deadline.
std::string viewable_window(const testing::XvfbSession& x, Clock::time_point deadline) {
    while (Clock::now() < deadline) {
        const std::string window = x.find_window("zorblane", 1);
        if (!window.empty() && testing::output_of("DISPLAY=" + x.display() + " xwininfo -id " +
                                                  window + " 2>/dev/null")
                                       .find("IsViewable") != std::string::npos)
            return window;
        std::this_thread::sleep_for(10ms);
    }
    return "";
}

TEST(FarWindow, OverSshsLinkOpensInTwoSecondsDrawsSmallFramesOftenAndEndsSoonAfterEscape) {
    FarDisplay far({"-extension", "MIT-SHM"});
    ASSERT_TRUE(far.x.running()) << "Xvfb did not start";
    ASSERT_NE(far.relay.port(), 0) << "ports 18700 to 18799 are all taken";
    const fs::path folder = scratch("link");
    const auto started = Clock::now();
    testing::BackgroundProgram run(program_on(far, ""), folder);
    const std::string window = viewable_window(far.x, started + 10s);
    ASSERT_FALSE(window.empty()) << "no window opened: " << run.err();
    const auto opened = Clock::now() - started;
    std::printf("on screen %lld ms after the start\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(opened).count()));
    // About 50 questions one after another, 1.5 seconds at 20 ms: SDL's own start asks the rest
    // of its hundred (its atoms come in one round trip, prefetched), the program two or three.
    EXPECT_LE(opened, 2s) << std::chrono::duration_cast<std::chrono::milliseconds>(opened).count()
                          << " ms before the window was on screen";

    testing::DamageCounter counter(far.x.display(), window);
    ASSERT_TRUE(counter.watching());
    run.type("5");
    std::this_thread::sleep_for(500ms);
    const std::uint64_t bytes_before = far.relay.bytes_to_server();
    const auto counted = 3000ms;
    const testing::FrameCadence cadence =
        testing::cadence_of(counter.frames_during(counted), counted);
    const double bytes = static_cast<double>(far.relay.bytes_to_server() - bytes_before);
    const double frames = std::max(1.0, cadence.frames_per_second * 3);
    std::printf("%.1f frames a second at the server, %.0f bytes a frame on the link\n",
                cadence.frames_per_second, bytes / frames);
    EXPECT_GE(cadence.frames_per_second, 30);
    // A tenth of the 4.9 MB that the whole 1280 x 960 window took.
    EXPECT_LE(bytes / frames, 490'000) << cadence.frames_per_second << " frames a second";

    far.x.focus(window);
    const auto pressed = Clock::now();
    far.x.key("Escape");
    EXPECT_EQ(run.wait_for_exit(10s), 0) << run.err();
    const auto ended = Clock::now() - pressed;
    std::printf("the run ended %lld ms after Escape\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(ended).count()));
    EXPECT_LE(ended, 200ms) << std::chrono::duration_cast<std::chrono::milliseconds>(ended).count()
                            << " ms from Escape to the end of the run";
    EXPECT_EQ(run.err(), "");
}

// At 1800 x 1200 the 320 x 200 screen is enlarged 5 times across and 6 down, 100 pixels of
// black bar on either side. Which recorded frame the server shows is found by trying the newest.
TEST(FarWindow, OverSshsLinkShowsTheScanOutEnlargedByWholePixelsBetweenBlackBars) {
    FarDisplay far({"-extension", "MIT-SHM"}, 1920, 1280);
    ASSERT_TRUE(far.x.running()) << "Xvfb did not start";
    ASSERT_NE(far.relay.port(), 0) << "ports 18700 to 18799 are all taken";
    const fs::path folder = scratch("picture");
    testing::BackgroundProgram run(program_on(far, "--record='" + (folder / "out").string() + "'"),
                                   folder);
    const std::string window = viewable_window(far.x, Clock::now() + 10s);
    ASSERT_FALSE(window.empty()) << "no window opened: " << run.err();
    far.x.resize(window, 1800, 1200);
    run.type("5");
    std::this_thread::sleep_for(1500ms);

    const testing::WindowGeometry geometry = far.x.geometry(window);
    ASSERT_EQ(geometry.width, 1800);
    ASSERT_EQ(geometry.height, 1200);
    bool matched = false;
    IndexedImage newest;
    testing::Screenshot shot;
    for (int tries = 0; tries < 5 && !matched; ++tries) {
        shot = far.x.screenshot();
        matched = testing::shows_a_recent_frame(shot, geometry.x + 100, geometry.y, folder / "out",
                                                5, 6, newest);
    }
    int x = 0, y = 0;
    if (!matched && newest.width == 320)
        testing::whole_pixel_enlargement_at(shot, geometry.x + 100, geometry.y, newest, 5, 6, &x,
                                            &y);
    EXPECT_TRUE(matched) << "against the newest recorded frame, the first differing pixel is at "
                         << x << ", " << y;
    EXPECT_EQ(testing::lit_pixels_in(shot, geometry.x, geometry.y, 100, 1200) +
                  testing::lit_pixels_in(shot, geometry.x + 1700, geometry.y, 100, 1200),
              0);
    run.type("\x1b");
    EXPECT_EQ(run.wait_for_exit(10s), 0) << run.err();
}

// Where the server has no XRender, the window draws the whole picture itself, as on a local
// display.
TEST(FarWindow, OverSshsLinkWithoutXRenderDrawsThePyramidAsOnALocalDisplay) {
    FarDisplay far({"-extension", "MIT-SHM", "-extension", "RENDER"});
    ASSERT_TRUE(far.x.running()) << "Xvfb did not start";
    ASSERT_NE(far.relay.port(), 0) << "ports 18700 to 18799 are all taken";
    const fs::path folder = scratch("without_render");
    testing::BackgroundProgram run(program_on(far, ""), folder);
    const std::string window = viewable_window(far.x, Clock::now() + 20s);
    ASSERT_FALSE(window.empty()) << "no window opened: " << run.err();
    run.type("5");
    std::this_thread::sleep_for(2s);
    const testing::WindowGeometry geometry = far.x.geometry(window);
    const testing::Screenshot shot = far.x.screenshot();
    int lit = 0;
    for (int row = geometry.y; row < geometry.y + geometry.height && row < shot.height; ++row)
        for (int column = geometry.x; column < geometry.x + geometry.width && column < shot.width;
             ++column)
            lit += shot.at(column, row)[2] > 120;
    EXPECT_GT(lit, 1000) << "the pyramid's blue edges";
    run.type("\x1b");
    EXPECT_EQ(run.wait_for_exit(20s), 0) << run.err();
}

}  // namespace
}  // namespace zorblane
