// SPDX-License-Identifier: GPL-2.0-or-later
// Which of SDL's video drivers the window may be opened with, and what is said when none can:
// environments written as tables, so that no X server or compositor is needed.
#include "display/window/video_drivers.h"

#include <gtest/gtest.h>

namespace zorblane {
namespace {

// An empty string stands for a variable that is not set. The console's driver comes last, after
// the servers named, and only with by_name: an empty environment gives KMSDRM there and nothing at
// all when automatic.
TEST(VideoDrivers, TriesOnlyTheServersTheEnvironmentNamesAndTheConsoleOnlyWhenAskedByName) {
    const struct {
        // Filled by position: DISPLAY, WAYLAND_DISPLAY, SDL_VIDEODRIVER and whether the compositor
        // lacks a seat. Rows with three values leave the last at its default.
        VideoEnvironment environment;
        WindowChoice choice;
        // Compared as a whole, so the order counts too: with both servers named, x11 must stand
        // before wayland.
        const char* drivers;
    } cases[] = {
        {{":0", "", ""}, WindowChoice::automatic, "x11"},
        {{"", "wayland-0", ""}, WindowChoice::automatic, "wayland"},
        {{":0", "wayland-0", ""}, WindowChoice::automatic, "x11,wayland"},
        // SDL's Wayland video crashes on a compositor without a seat.
        {{":0", "wayland-0", "", true}, WindowChoice::automatic, "x11"},
        {{"", "wayland-0", "", true}, WindowChoice::automatic, ""},
        {{"", "", ""}, WindowChoice::automatic, ""},
        {{":0", "", ""}, WindowChoice::by_name, "x11,KMSDRM"},
        {{"", "", ""}, WindowChoice::by_name, "KMSDRM"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(video_drivers_to_try(test.environment, test.choice), test.drivers)
            << "DISPLAY=" << test.environment.x11_display
            << " WAYLAND_DISPLAY=" << test.environment.wayland_display;
    }
}

TEST(VideoDrivers, CountsOnlyDriversThatShowAWindowToAPerson) {
    for (const char* driver : {"x11", "wayland", "KMSDRM"}) EXPECT_TRUE(shows_a_window(driver));
    // SDL can start offscreen and dummy without any screen, so a driver that starts is no proof
    // that a window is seen. The empty name counts as none.
    for (const char* driver : {"offscreen", "dummy", "evdev", ""})
        EXPECT_FALSE(shows_a_window(driver));
}

// Each server named gets its own part, joined by commas, and by_name adds the console's. A driver
// set in SDL_VIDEODRIVER replaces them all: the last row has DISPLAY=:0, yet only offscreen is
// named.
TEST(VideoDrivers, SaysWhichServerDidNotAnswer) {
    const struct {
        VideoEnvironment environment;
        WindowChoice choice;
        // Only the reason, without a line end: the program puts it after "cannot open a window: "
        // in its one line.
        const char* reason;
    } cases[] = {
        {{":99", "", ""}, WindowChoice::automatic, "no X server answers at DISPLAY=:99"},
        {{":99", "w-1", ""},
         WindowChoice::automatic,
         "no X server answers at DISPLAY=:99, no Wayland compositor answers at "
         "WAYLAND_DISPLAY=w-1"},
        {{"", "w-1", "", true},
         WindowChoice::automatic,
         "the Wayland compositor at WAYLAND_DISPLAY=w-1 offers no seat (no keyboard or pointer)"},
        {{"", "", ""},
         WindowChoice::by_name,
         "neither DISPLAY nor WAYLAND_DISPLAY is set, and the console's graphics cannot be used"},
        {{":0", "", "offscreen"},
         WindowChoice::by_name,
         "SDL's video driver 'offscreen' (SDL_VIDEODRIVER) shows none"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(no_window_reason(test.environment, test.choice), test.reason);
}

}  // namespace
}  // namespace zorblane
