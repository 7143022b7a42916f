// SPDX-License-Identifier: GPL-2.0-or-later
// Which of SDL's video drivers the window may be opened with, and what is said when none can:
// environments written as tables, so that no X server or compositor is needed.
#include "display/window/video_drivers.h"

#include <gtest/gtest.h>

namespace zorblane {
namespace {

// Puts tables of environments through the decisions made around opening a window. The names of the
// servers and the answers they gave yield a comma-separated driver list, and that list with the
// same environment tells whether the window starts on a remote X11 server. Further tests ask
// whether a driver shows a window at all, whether the user's own driver may be used, which reason
// is given when no window opens, and whether a failure deserves a line of its own. The functions
// get values only, so the rows do not depend on one another.
TEST(VideoDrivers, TriesOnlyTheServersTheEnvironmentNamesAndTheConsoleOnlyWhenAskedByName) {
    const struct {
        // Filled by position: X11 display, Wayland display, the user's SDL driver, Wayland's
        // answer, X11's answer, and then the X server's reach. Wayland's answer comes before X11's
        // although the names stand the other way round, so a swapped pair would compile and test
        // the wrong server. Members left out take the struct's defaults.
        VideoEnvironment environment;
        WindowChoice choice;
        const char* drivers;
    } cases[] = {
        {{":0", "", ""}, WindowChoice::automatic, "x11"},
        {{"", "wayland-0", ""}, WindowChoice::automatic, "wayland"},
        {{":0", "wayland-0", ""}, WindowChoice::automatic, "x11,wayland"},
        // SDL's Wayland video crashes on a compositor without a seat.
        {{":0", "wayland-0", "", ServerAnswer::no_seat}, WindowChoice::automatic, "x11"},
        {{"", "wayland-0", "", ServerAnswer::no_seat}, WindowChoice::automatic, ""},
        // A server that hung or lied when asked is left to SDL no more than a missing one.
        {{":0", "wayland-0", "", ServerAnswer::garbled}, WindowChoice::automatic, "x11"},
        {{":0", "wayland-0", "", ServerAnswer::usable, ServerAnswer::silent},
         WindowChoice::by_name,
         "wayland,KMSDRM"},
        {{"", "", ""}, WindowChoice::automatic, ""},
        {{":0", "", ""}, WindowChoice::by_name, "x11,KMSDRM"},
        {{"", "", ""}, WindowChoice::by_name, "KMSDRM"},
    };
    for (const auto& test : cases) {
        // The whole string is compared, so order counts too: x11 before wayland, and KMSDRM last
        // and only for by_name. With :0 silent and wayland-0 usable, by_name gives
        // "wayland,KMSDRM".
        EXPECT_EQ(video_drivers_to_try(test.environment, test.choice), test.drivers)
            << "DISPLAY=" << test.environment.x11_display
            << " WAYLAND_DISPLAY=" << test.environment.wayland_display;
    }
}

TEST(VideoDrivers, StartOnARemoteX11ServerOnlyWhereX11IsTriedFirst) {
    constexpr auto usable = ServerAnswer::usable;
    constexpr auto remote = DisplayReach::remote, local = DisplayReach::local;
    const struct {
        VideoEnvironment environment;
        const char* drivers;
        // True needs a remote display and x11 as the first driver to be tried. With localhost:10.0
        // and "x11,wayland" it is true; the same row with SDL_VIDEODRIVER set to wayland is false,
        // since that replaces the list.
        bool remote_x11;
    } cases[] = {
        {{"localhost:10.0", "", "", usable, usable, remote}, "x11", true},
        {{"localhost:10.0", "wayland-0", "", usable, usable, remote}, "x11,wayland", true},
        {{":0", "", "", usable, usable, local}, "x11", false},
        // The user's own driver wins over the program's list.
        {{"localhost:10.0", "wayland-0", "wayland", usable, usable, remote}, "x11,wayland", false},
        {{"localhost:10.0", "", "x11", usable, usable, remote}, "x11", true},
        {{"localhost:10.0", "wayland-0", "", usable, ServerAnswer::silent, remote},
         "wayland",
         false},
    };
    for (const auto& test : cases) {
        // The driver lists are written out in the table instead of taken from
        // video_drivers_to_try, so a mistake in that function does not show up here.
        EXPECT_EQ(starts_on_remote_x11(test.environment, test.drivers), test.remote_x11)
            << "DISPLAY=" << test.environment.x11_display << " drivers " << test.drivers
            << " SDL_VIDEODRIVER=" << test.environment.sdl_driver;
    }
}

TEST(VideoDrivers, CountsOnlyDriversThatShowAWindowToAPerson) {
    // KMSDRM counts although it needs no display server: the console's picture is seen by a person
    // too. The names are matched in the spelling the driver list uses.
    for (const char* driver : {"x11", "wayland", "KMSDRM"}) EXPECT_TRUE(shows_a_window(driver));
    for (const char* driver : {"offscreen", "dummy", "evdev", ""})
        EXPECT_FALSE(shows_a_window(driver));
}

TEST(VideoDrivers, SaysWhichServerDidNotAnswer) {
    const struct {
        VideoEnvironment environment;
        WindowChoice choice;
        // The wording follows the answer: silent "does not answer", garbled "closed the connection
        // or does not speak its protocol". When both servers failed, the X server's part comes
        // first, after it a comma and Wayland's. The "offscreen" row names the driver and leaves
        // :0 out, as that driver would show no window whatever the server did.
        const char* reason;
    } cases[] = {
        {{":99", "", ""}, WindowChoice::automatic, "no X server answers at DISPLAY=:99"},
        {{":99", "w-1", ""},
         WindowChoice::automatic,
         "no X server answers at DISPLAY=:99, no Wayland compositor answers at "
         "WAYLAND_DISPLAY=w-1"},
        {{"", "w-1", "", ServerAnswer::no_seat},
         WindowChoice::automatic,
         "the Wayland compositor at WAYLAND_DISPLAY=w-1 offers no seat (no keyboard or pointer)"},
        {{":7", "w-1", "", ServerAnswer::garbled, ServerAnswer::silent},
         WindowChoice::automatic,
         "the X server at DISPLAY=:7 does not answer, the Wayland compositor at "
         "WAYLAND_DISPLAY=w-1 "
         "closed the connection or does not speak its protocol"},
        // The user's own driver named a server that failed: that server is what went wrong.
        {{"", "w-1", "wayland", ServerAnswer::silent},
         WindowChoice::automatic,
         "the Wayland compositor at WAYLAND_DISPLAY=w-1 does not answer"},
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

TEST(VideoDrivers, KeepsSdlOffAServerThatFailedEvenWhenTheUserNamesItsDriver) {
    const struct {
        VideoEnvironment environment;
        // One failed server among the named drivers is enough to refuse: "x11,wayland" with a
        // seatless compositor is false although x11 stands first. A failed server whose driver is
        // not named does not matter, so "x11" with a garbled Wayland answer stays true.
        bool allowed;
    } cases[] = {
        {{":0", "w-1", "x11,wayland", ServerAnswer::no_seat}, false},
        {{":0", "", "x11", ServerAnswer::usable, ServerAnswer::silent}, false},
        {{":0", "w-1", "x11", ServerAnswer::garbled}, true},
        {{":0", "", "offscreen", ServerAnswer::usable, ServerAnswer::absent}, true},
        {{":0", "", ""}, true},
    };
    for (const auto& test : cases)
        EXPECT_EQ(user_driver_allowed(test.environment), test.allowed)
            << test.environment.sdl_driver;
}

TEST(VideoDrivers, SpeaksUpWhenOnlyTriedOnlyForAServerThatHungOrLied) {
    EXPECT_TRUE(worth_a_line({":0", "", "", ServerAnswer::usable, ServerAnswer::silent}));
    EXPECT_TRUE(worth_a_line({"", "w-1", "", ServerAnswer::garbled}));
    // A compositor without a seat and an absent X server are both in this one call, so neither of
    // them may bring up the line.
    EXPECT_FALSE(worth_a_line({":0", "w-1", "", ServerAnswer::no_seat, ServerAnswer::absent}));
}

}  // namespace
}  // namespace zorblane
