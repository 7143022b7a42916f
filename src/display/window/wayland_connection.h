// SPDX-License-Identifier: GPL-2.0-or-later
// What the window needs to know of a Wayland compositor beyond what SDL tells: whether it answers
// and offers a seat (SDL 2.26 crashes while starting on a socket that closes or sends garbage,
// or on a compositor without a seat, as weston's headless back-end is), and whether the
// connection was lost, which SDL reports as a plain request to quit. Reached through the
// libwayland-client that SDL loads, looked up by name.
#pragma once

#include <SDL2/SDL_video.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "display/window/video_drivers.h"

namespace zorblane {

struct SdlLibrary;

// Asks the compositor at this WAYLAND_DISPLAY for its globals on a connection of its own, and
// waits for the answer no later than the deadline. usable when it offers a compositor and a
// seat (and when libwayland-client is missing: SDL's Wayland video then says so itself).
ServerAnswer wayland_compositor_answer(const std::string& display_name,
                                       std::chrono::steady_clock::time_point deadline);

class WaylandConnection {
  public:
    // Nothing when the window is not on Wayland.
    static std::unique_ptr<WaylandConnection> of_window(const SdlLibrary& sdl, SDL_Window* window,
                                                        const std::string& display_name);
    bool lost() const;
    const std::string& display_name() const { return display_name_; }
    // SDL's wl_display and the window's wl_surface.
    void* display() const { return display_; }
    void* surface() const { return surface_; }

    // Before each drawing: asks the compositor to say when it next shows the window (a frame
    // callback, sent with the drawing's commit), unless it has yet to answer the last ask.
    void ask_for_a_frame();
    // Whether the compositor has left the window unshown for a while: it sends no frames to a
    // window that nobody sees (another workspace, minimized), so an ask unanswered for a quarter
    // of a second means hidden. The answer comes when it is shown again.
    bool unseen() const;
    // While unseen, every few hundred milliseconds: a bare commit, with a frame callback if none
    // is waiting. The compositor applies what was committed to the window's subsurfaces since
    // (libdecor's title bar, which weston drops from a window left uncommitted while covered),
    // and answers the callback as soon as it shows the window again, so that it is drawn at once.
    void keep_asking();

    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

  private:
    WaylandConnection() = default;
    static void frame_done(void* data, void* callback, std::uint32_t time);

    void* display_ = nullptr;
    void* surface_ = nullptr;
    int (*get_error_)(void*) = nullptr;
    void* (*marshal_)(void*, std::uint32_t, const void*, ...) = nullptr;
    int (*add_listener_)(void*, void (**)(void), void*) = nullptr;
    void (*destroy_)(void*) = nullptr;
    const void* callback_interface_ = nullptr;
    void* pending_ = nullptr;  // the frame callback asked for and not yet answered
    std::chrono::steady_clock::time_point asked_at_{};
    std::chrono::steady_clock::time_point committed_at_{};  // the last bare commit
    std::string display_name_;
};

}  // namespace zorblane
