// SPDX-License-Identifier: GPL-2.0-or-later
// What the window needs to know of a Wayland compositor beyond what SDL tells: whether it offers
// a seat (SDL 2.26 crashes while starting without one, as weston's headless back-end is), and
// whether the connection was lost, which SDL reports as a plain request to quit. Reached through
// the libwayland-client that SDL loads, looked up by name.
#pragma once

#include <SDL2/SDL_video.h>

#include <memory>
#include <string>

namespace zorblane {

struct SdlLibrary;

enum class WaylandSeat { offered, missing, no_answer };

// Asks the compositor at this WAYLAND_DISPLAY on a connection of its own.
WaylandSeat wayland_seat(const std::string& display_name);

class WaylandConnection {
  public:
    // Nothing when the window is not on Wayland.
    static std::unique_ptr<WaylandConnection> of_window(const SdlLibrary& sdl, SDL_Window* window,
                                                        const std::string& display_name);
    bool lost() const;
    const std::string& display_name() const { return display_name_; }

  private:
    WaylandConnection() = default;
    void* display_ = nullptr;
    int (*get_error_)(void*) = nullptr;
    std::string display_name_;
};

}  // namespace zorblane
