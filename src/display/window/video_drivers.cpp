// SPDX-License-Identifier: GPL-2.0-or-later
// Choosing SDL's video driver.
#include "display/window/video_drivers.h"

#include "display/common/environment_variable.h"

namespace zorblane {

VideoEnvironment VideoEnvironment::from_process() {
    return {environment_variable("DISPLAY"), environment_variable("WAYLAND_DISPLAY"),
            environment_variable("SDL_VIDEODRIVER")};
}

std::string video_drivers_to_try(const VideoEnvironment& environment, WindowChoice choice) {
    std::string drivers;
    auto add = [&drivers](const char* driver) {
        if (!drivers.empty()) drivers += ',';
        drivers += driver;
    };
    // Trying Wayland without a compositor named makes libwayland complain on the terminal.
    if (!environment.x11_display.empty()) add("x11");
    if (!environment.wayland_display.empty() && !environment.wayland_without_seat) add("wayland");
    // Taking over the console's screen is for someone who asked for a window where no desktop
    // runs, not for a terminal that merely carries a stale DISPLAY.
    if (choice == WindowChoice::by_name) add("KMSDRM");
    return drivers;
}

bool shows_a_window(std::string_view driver) {
    return driver == "x11" || driver == "wayland" || driver == "KMSDRM";
}

std::string no_window_reason(const VideoEnvironment& environment, WindowChoice choice) {
    if (!environment.sdl_driver.empty())
        return "SDL's video driver '" + environment.sdl_driver + "' (SDL_VIDEODRIVER) shows none";
    std::string reason;
    if (!environment.x11_display.empty())
        reason = "no X server answers at DISPLAY=" + environment.x11_display;
    if (!environment.wayland_display.empty()) {
        if (!reason.empty()) reason += ", ";
        reason +=
            environment.wayland_without_seat
                ? "the Wayland compositor at WAYLAND_DISPLAY=" + environment.wayland_display +
                      " offers no seat (no keyboard or pointer)"
                : "no Wayland compositor answers at WAYLAND_DISPLAY=" + environment.wayland_display;
    }
    if (reason.empty()) reason = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    if (choice == WindowChoice::by_name) reason += ", and the console's graphics cannot be used";
    return reason;
}

}  // namespace zorblane
