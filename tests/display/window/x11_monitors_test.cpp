// SPDX-License-Identifier: GPL-2.0-or-later
// The monitors' refresh rates: the arithmetic of modes and places on tables of cases, then RandR
// asked on real servers: Xorg's dummy driver with a monitor at 49.93 Hz (which SDL would round to
// 50), switched to another mode by a client of the test's own as a settings panel would, and Xvfb,
// whose mode has no timings.
#include "display/window/x11_monitors.h"

// GoogleTest before Xlib, whose macros (None, Bool) would rename its parts.
#include <gtest/gtest.h>
// clang-format off
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_syswm.h>
// clang-format on
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "support/monitor_mode.h"
#include "support/xvfb_session.h"

namespace zorblane {
namespace {

using namespace std::chrono_literals;

TEST(MonitorRates, ComeFromTheModesTimingsWithHalfAndDoubleLines) {
    const struct {
        unsigned long dot_clock;
        unsigned horizontal, vertical;
        ScanFlags scan;
        double hertz;
    } cases[] = {
        {89844000, 1688, 1066, ScanFlags::progressive, 49.9298},
        {148500000, 2200, 1125, ScanFlags::progressive, 60},
        {74250000, 2200, 1125, ScanFlags::interlaced, 60},
        {31500000, 832, 445, ScanFlags::double_scanned, 42.54},
        {0, 1688, 1066, ScanFlags::progressive, 0},  // Xvfb's
        {89844000, 0, 0, ScanFlags::progressive, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(::testing::Message() << test.dot_clock << " Hz clock");
        EXPECT_NEAR(mode_refresh_rate(test.dot_clock, test.horizontal, test.vertical, test.scan),
                    test.hertz, 0.005);
    }
}

TEST(MonitorRates, AreTheMonitorsUnderThePointOrElseTheNearest) {
    const std::vector<MonitorArea> monitors = {{0, 0, 1920, 1080, 60}, {1920, 0, 2560, 1440, 144}};
    const struct {
        int x, y;
        double hertz;
    } cases[] = {
        {960, 540, 60},    {1919, 1079, 60}, {1920, 0, 144},
        {3000, 1200, 144},  // below the first monitor's bottom, within the second's
        {-200, 500, 60},    // left of everything
        {1000, 1300, 60},   // below the first, nearer it than the second
        {5000, 100, 144},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(::testing::Message() << test.x << ", " << test.y);
        EXPECT_EQ(refresh_rate_at(monitors, test.x, test.y), test.hertz);
    }
    EXPECT_EQ(refresh_rate_at({}, 0, 0), 0);
}

// Waits for an event that the monitors take for a change, handing each on as SDL would.
bool change_noticed(X11Monitors& monitors, ::Display* display) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        while (XPending(display)) {
            SDL_SysWMmsg message{};
            message.subsystem = SDL_SYSWM_X11;
            XNextEvent(display, &message.msg.x11.event);
            SDL_Event event{};
            event.type = SDL_SYSWMEVENT;
            event.syswm.msg = &message;
            if (monitors.notice(event)) return true;
        }
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        poll(&descriptor, 1, 50);
    }
    return false;
}

TEST(X11Monitors, ReadTheCurrentModesExactRateAndFollowItsChanges) {
    if (geteuid() != 0) GTEST_SKIP() << "Xorg runs as root only";
    testing::XvfbSession x(testing::DummyMonitor{1280, 1024, 49.93});
    ASSERT_TRUE(x.running()) << "Xorg did not start with the dummy driver";
    ::Display* display = XOpenDisplay(x.display().c_str());
    ASSERT_NE(display, nullptr);
    std::unique_ptr<X11Monitors> monitors = X11Monitors::of_display(display);
    ASSERT_TRUE(monitors);
    EXPECT_NEAR(monitors->refresh_rate_at(640, 512), 49.93, 0.005);
    // Off the screen: the nearest monitor, the only one.
    EXPECT_NEAR(monitors->refresh_rate_at(-100, 2000), 49.93, 0.005);

    ASSERT_TRUE(testing::switch_monitor_mode(x.display(), 1280, 75.02))
        << "the dummy driver lists no 75 Hz mode";
    EXPECT_TRUE(change_noticed(*monitors, display));
    EXPECT_NEAR(monitors->refresh_rate_at(640, 512), 75.02, 0.005);
    monitors.reset();
    XCloseDisplay(display);
}

TEST(X11Monitors, KnowNoRateWhereTheServersModeHasNoTimings) {
    testing::XvfbSession x(640, 480);
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    ::Display* display = XOpenDisplay(x.display().c_str());
    ASSERT_NE(display, nullptr);
    std::unique_ptr<X11Monitors> monitors = X11Monitors::of_display(display);
    ASSERT_TRUE(monitors);
    EXPECT_EQ(monitors->refresh_rate_at(320, 240), 0);
    monitors.reset();
    XCloseDisplay(display);
}

}  // namespace
}  // namespace zorblane
