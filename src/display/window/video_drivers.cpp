// SPDX-License-Identifier: GPL-2.0-or-later
// Choosing SDL's video driver.
#include "display/window/video_drivers.h"

#include "display/common/environment_variable.h"

namespace zorblane {

// The three answers keep their defaults here, so both servers count as usable and X11 as local
// until a caller stores something else; video_drivers_to_try and user_driver_allowed rely on those
// fields.
VideoEnvironment VideoEnvironment::from_process() {
    return {environment_variable("DISPLAY"), environment_variable("WAYLAND_DISPLAY"),
            environment_variable("SDL_VIDEODRIVER")};
}

// A server gets in only if its variable is set and its answer is usable. With both so and the
// window asked for by name the result is "x11,wayland,KMSDRM"; chosen automatically, it is
// "x11,wayland".
std::string video_drivers_to_try(const VideoEnvironment& environment, WindowChoice choice) {
    std::string drivers;
    auto add = [&drivers](const char* driver) {
        if (!drivers.empty()) drivers += ',';
        drivers += driver;
    };
    // Trying Wayland without a compositor named makes libwayland complain on the terminal.
    if (!environment.x11_display.empty() && environment.x11 == ServerAnswer::usable) add("x11");
    if (!environment.wayland_display.empty() && environment.wayland == ServerAnswer::usable)
        add("wayland");
    // Taking over the console's screen is for someone who asked for a window where no desktop
    // runs, not for a terminal that merely carries a stale DISPLAY.
    if (choice == WindowChoice::by_name) add("KMSDRM");
    return drivers;
}

bool starts_on_remote_x11(const VideoEnvironment& environment, std::string_view drivers) {
    // SDL_VIDEODRIVER replaces the whole list rather than being put in front of it. Only the part
    // before the first comma is compared, and without a comma find gives npos, so substr keeps the
    // whole name.
    const std::string_view chosen =
        environment.sdl_driver.empty() ? drivers : std::string_view(environment.sdl_driver);
    return environment.x11 == ServerAnswer::usable &&
           environment.x11_reach == DisplayReach::remote &&
           chosen.substr(0, chosen.find(',')) == "x11";
}

// The comparison is exact and case-sensitive, so the names must be spelled as SDL reports them.
bool shows_a_window(std::string_view driver) {
    return driver == "x11" || driver == "wayland" || driver == "KMSDRM";
}

// One failed server anywhere in the user's list refuses the whole list: "wayland,x11" with a
// silent X server gives false even though Wayland comes first. Names other than these two pass
// unexamined, and an empty variable gives true.
bool user_driver_allowed(const VideoEnvironment& environment) {
    std::string_view drivers = environment.sdl_driver;
    while (!drivers.empty()) {
        const std::size_t comma = drivers.find(',');
        const std::string_view driver = drivers.substr(0, comma);
        if ((driver == "x11" && environment.x11 != ServerAnswer::usable) ||
            (driver == "wayland" && environment.wayland != ServerAnswer::usable))
            return false;
        if (comma == std::string_view::npos) break;
        drivers.remove_prefix(comma + 1);
    }
    return true;
}

bool worth_a_line(const VideoEnvironment& environment) {
    // A server that was never asked still has the default answer, usable, and so earns no line.
    for (const ServerAnswer answer : {environment.x11, environment.wayland})
        if (answer == ServerAnswer::silent || answer == ServerAnswer::garbled) return true;
    return false;
}

namespace {

// What the server said, for the line; the name is the variable and its value.
std::string server_reason(const char* server, const std::string& named, ServerAnswer answer) {
    switch (answer) {
        case ServerAnswer::silent:
            return std::string("the ") + server + " at " + named + " does not answer";
        case ServerAnswer::garbled:
            return std::string("the ") + server + " at " + named +
                   " closed the connection or does not speak its protocol";
        case ServerAnswer::no_seat:
            return std::string("the ") + server + " at " + named +
                   " offers no seat (no keyboard or pointer)";
        case ServerAnswer::usable:
        case ServerAnswer::absent:
            break;
    }
    return std::string("no ") + server + " answers at " + named;
}

}  // namespace

std::string no_window_reason(const VideoEnvironment& environment, WindowChoice choice) {
    // A driver refused by user_driver_allowed falls through instead, so that the failed server is
    // named as the reason.
    if (!environment.sdl_driver.empty() && user_driver_allowed(environment))
        return "SDL's video driver '" + environment.sdl_driver + "' (SDL_VIDEODRIVER) shows none";
    std::string reason;
    if (!environment.x11_display.empty())
        reason = server_reason("X server", "DISPLAY=" + environment.x11_display, environment.x11);
    if (!environment.wayland_display.empty()) {
        if (!reason.empty()) reason += ", ";
        reason +=
            server_reason("Wayland compositor", "WAYLAND_DISPLAY=" + environment.wayland_display,
                          environment.wayland);
    }
    // server_reason never returns an empty string, so an empty reason here means that both
    // variables were empty.
    if (reason.empty()) reason = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    if (choice == WindowChoice::by_name) reason += ", and the console's graphics cannot be used";
    return reason;
}

}  // namespace zorblane
