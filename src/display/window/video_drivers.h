// SPDX-License-Identifier: GPL-2.0-or-later
// Which of SDL's video drivers may open the window. Only a driver that puts a window in front of a
// person counts: X11 and Wayland where the environment names a server, and the console's own
// graphics (KMS/DRM) when the window is asked for by name. SDL would otherwise fall through to its
// off-screen driver and run the demo where nobody sees it, waiting for keys that never come.
#pragma once

#include <string>
#include <string_view>

#include "display/window/remote_display.h"

namespace zorblane {

// A window asked for with --display=window, or tried because a graphical session is named.
enum class WindowChoice { by_name, automatic };

// What a display server the environment names said when asked on a connection of the program's
// own, before SDL may connect to it. SDL 2.26 crashes while starting on a Wayland socket that
// closes or sends garbage, and waits for ever on a server that never answers; only a usable
// server is tried.
enum class ServerAnswer {
    usable,   // it answered (or it was not asked)
    absent,   // nothing to connect to, or it refused the connection
    silent,   // connected, but no answer by the deadline
    garbled,  // connected, then closed the connection or sent what is no answer
    // A Wayland compositor that answers but offers no seat (weston's headless back-end), where
    // SDL 2.26's Wayland video crashes while starting.
    no_seat,
};

struct VideoEnvironment {
    std::string x11_display;      // DISPLAY
    std::string wayland_display;  // WAYLAND_DISPLAY
    std::string sdl_driver;       // SDL_VIDEODRIVER: the user's own choice, which SDL follows
    ServerAnswer wayland = ServerAnswer::usable;
    ServerAnswer x11 = ServerAnswer::usable;
    DisplayReach x11_reach = DisplayReach::local;  // of a usable X server
    static VideoEnvironment from_process();
};

// Whether SDL may start with the user's own SDL_VIDEODRIVER: not when it names a server that
// failed the question (SDL would hang or crash there).
bool user_driver_allowed(const VideoEnvironment& environment);

// Whether a window that cannot open says why even when it was not asked for by name: a server
// that hangs or lies is worth a line, a stale DISPLAY or a compositor without a seat is not.
bool worth_a_line(const VideoEnvironment& environment);

// The drivers for SDL to try, in SDL's order, as its video-driver hint lists them ("x11,wayland");
// empty when none can show a window.
std::string video_drivers_to_try(const VideoEnvironment& environment, WindowChoice choice);

// Whether SDL's video, given these drivers to try, starts on a remote X server: the first it
// tries, unless the user's own SDL_VIDEODRIVER puts another first.
bool starts_on_remote_x11(const VideoEnvironment& environment, std::string_view drivers);

// Whether the driver SDL started (by its name, as SDL_GetCurrentVideoDriver gives it) shows a
// window to a person.
bool shows_a_window(std::string_view driver);

// Why no window opened, in a few words for the line "cannot open a window: ...".
std::string no_window_reason(const VideoEnvironment& environment, WindowChoice choice);

}  // namespace zorblane
