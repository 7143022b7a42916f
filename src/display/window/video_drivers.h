// SPDX-License-Identifier: GPL-2.0-or-later
// Which of SDL's video drivers may open the window. Only a driver that puts a window in front of a
// person counts: X11 and Wayland where the environment names a server, and the console's own
// graphics (KMS/DRM) when the window is asked for by name. SDL would otherwise fall through to its
// off-screen driver and run the demo where nobody sees it, waiting for keys that never come.
#pragma once

#include <string>
#include <string_view>

namespace zorblane {

// A window asked for with --display=window, or tried because a graphical session is named.
enum class WindowChoice { by_name, automatic };

struct VideoEnvironment {
    std::string x11_display;      // DISPLAY
    std::string wayland_display;  // WAYLAND_DISPLAY
    std::string sdl_driver;       // SDL_VIDEODRIVER: the user's own choice, which SDL follows
    // The compositor answers but offers no seat: SDL 2.26's Wayland video crashes while starting
    // there (weston's headless back-end), so it is not tried.
    bool wayland_without_seat = false;
    static VideoEnvironment from_process();
};

// The drivers for SDL to try, in SDL's order, as its video-driver hint lists them ("x11,wayland");
// empty when none can show a window.
std::string video_drivers_to_try(const VideoEnvironment& environment, WindowChoice choice);

// Whether the driver SDL started (by its name, as SDL_GetCurrentVideoDriver gives it) shows a
// window to a person.
bool shows_a_window(std::string_view driver);

// Why no window opened, in a few words for the line "cannot open a window: ...".
std::string no_window_reason(const VideoEnvironment& environment, WindowChoice choice);

}  // namespace zorblane
