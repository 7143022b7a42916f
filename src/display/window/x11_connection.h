// SPDX-License-Identifier: GPL-2.0-or-later
// The window's connection to its X server, reached through the libX11 that SDL's X11 video has
// loaded. Xlib's own handlers print "X Error of failed request" or "X connection broken" and end
// the process with status 1 on the spot; these note what happened instead and leave the ending to
// the window display: a window destroyed from outside (xdotool windowclose) is a closed window, a
// broken connection (the server gone, an ssh -X dropped) a lost display.
#pragma once

#include <SDL2/SDL_video.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/common/child_process.h"
#include "display/window/remote_display.h"
#include "display/window/video_drivers.h"
#include "display/window/viewable_checks.h"
#include "screen/indexed_image.h"

union SDL_Event;

namespace zorblane {

struct SdlLibrary;

// How many windows with this title the X server at DISPLAY has, top-level or in a window
// manager's frames: the program's own windows already open there. On a connection of its own,
// a round trip for each level of windows; safe to ask from another thread, beside SDL's start.
int x11_windows_titled(const char* title);

// Whether the X server at this DISPLAY answers a connection and a round trip on it, asked in a
// child process with libxcb's connection (Xlib's own: its authority, its forms of DISPLAY), so that
// a server that never answers or lies holds up and crashes nothing here. Asked at once; the answer
// is awaited up to a deadline, and a child still waiting then is killed.
class X11ServerQuestion {
  public:
    explicit X11ServerQuestion(const std::string& display_name);
    // usable, absent (no connection, or a server that closed it or lied) or silent.
    ServerAnswer answer(ChildProcess::Clock::time_point deadline);
    // Whether a usable server offers shared memory for images, once answer() has said usable.
    SharedMemory shared_memory() const { return shared_memory_; }

  private:
    std::optional<ChildProcess> child_;
    SharedMemory shared_memory_ = SharedMemory::unknown;
};

class X11Connection {
  public:
    // Nothing when the window is not on X11, or libX11 lacks what is needed. At most one at a
    // time: Xlib's handlers are the process's.
    static std::unique_ptr<X11Connection> of_window(const SdlLibrary& sdl, SDL_Window* window);
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    bool window_destroyed() const;
    bool lost() const;
    const std::string& display_name() const { return display_name_; }
    // Whether a window manager runs: a client that redirects the root window's configure
    // requests. Without one, nobody acts on a request to go full screen.
    bool window_manager_running() const;
    // The window's _NET_WM_ICON: these icons one after another, each its width, height and
    // opaque ARGB pixels.
    void set_icons(const std::vector<IndexedImage>& icons);
    // Whether nobody can see the window: other windows cover all of it, as the server last told
    // (VisibilityNotify), or it is unviewable, its frame unmapped by a window manager that hides
    // it so (on another workspace of i3), as the server answers when asked at the pace of
    // ViewableChecks. Under a compositing manager a covered window is never told it is, and
    // XWayland keeps a window on another workspace viewable: there it is always seen.
    bool unseen(std::chrono::steady_clock::time_point now);
    // Notes the window's destruction, its being covered or uncovered, or a sign that its map
    // state may have changed, when an X event SDL passed on (SDL_SYSWMEVENT) tells of it.
    void notice(const SDL_Event& event);

  private:
    X11Connection() = default;

    void* display_ = nullptr;
    unsigned long window_ = 0;
    std::string display_name_;
    unsigned long wm_state_ = 0, net_wm_state_ = 0;  // the atoms of the managers' properties
    bool fully_covered_ = false;
    ViewableChecks viewable_checks_;
};

}  // namespace zorblane
