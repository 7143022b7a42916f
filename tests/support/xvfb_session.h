// SPDX-License-Identifier: GPL-2.0-or-later
// A private X server for tests of the window display: Xvfb (no refresh rate, no direct rendering),
// or Xorg with its dummy video driver, which has a monitor of a chosen refresh rate and offers DRI2
// as a desktop without a GPU driver does; with or without a window manager (openbox, or i3, which
// hides a window on another workspace by unmapping its frame) or a compositing manager, with
// helpers around xdotool and xprop and a screenshot of the whole screen.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zorblane::testing {

struct Screenshot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const {
        return &rgb[static_cast<std::size_t>((y * width + x) * 3)];
    }
};

// A binary PPM ("P6 width height 255", then RGB), as ImageMagick's import and grim write it;
// an empty screenshot when it is not one or is cut short.
Screenshot screenshot_from_ppm(const std::string& ppm);

struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// xcompmgr is a compositing manager alone, without a window manager.
enum class WindowManager { none, openbox, i3, xcompmgr };

// A monitor for Xorg's dummy driver: one mode of this size at this refresh rate.
struct DummyMonitor {
    int width = 1280, height = 1024;
    double refresh_hertz = 60;
};

class XvfbSession {
  public:
    XvfbSession(int width, int height, WindowManager manager = WindowManager::none);
    // Xorg instead, which only root may start; not running when it cannot be.
    explicit XvfbSession(const DummyMonitor& monitor, WindowManager manager = WindowManager::none);
    ~XvfbSession();
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    // Whether the server, and the window manager if one was asked for, came up.
    bool running() const { return !display_.empty(); }
    const std::string& display() const { return display_; }  // ":N"
    // The first window with this title, waiting up to seconds; empty when none appeared.
    std::string find_window(const std::string& title, int seconds = 10) const;
    // Every window with this title, as they are now.
    std::vector<std::string> windows_titled(const std::string& title) const;
    bool window_exists(const std::string& window) const;
    WindowGeometry geometry(const std::string& window) const;
    void focus(const std::string& window) const;
    void key(const std::string& name) const;         // an xdotool key name: 5, Up, Escape
    void click(const std::string& window) const;     // the first mouse button, inside the window
    void minimize(const std::string& window) const;  // as a window manager's button does
    void unmap(const std::string& window) const;     // as a workspace switch does
    void map(const std::string& window) const;
    // Moves the window to i3's workspace of this number, as its keys do; only under i3.
    void move_to_workspace(const std::string& window, int number) const;
    void resize(const std::string& window, int width, int height) const;
    std::string window_name(const std::string& window) const;
    // The process that owns the window (_NET_WM_PID), -1 when it does not say.
    pid_t window_pid(const std::string& window) const;
    // Destroys the window under its owner, as xdotool windowclose does, whatever the manager.
    void destroy_window(const std::string& window) const;
    // Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
    void ask_to_close(const std::string& window) const;
    // A property as xprop prints it, in xprop's format for it if given ("32c": numbers), "" when
    // the window has none.
    std::string property(const std::string& window, const std::string& name,
                         const std::string& format = "") const;
    Screenshot screenshot() const;
    // Kills the server on the spot, as a crash or a lost connection would end it.
    void kill_server();

    // A display name no X server answers to, as a dropped ssh -X connection leaves behind.
    static std::string unused_display();

  private:
    std::string command(const std::string& arguments) const;
    void start_window_manager(WindowManager manager);
    void start_server(std::vector<std::string> arguments);

    // Xorg's configuration and log, or i3's configuration, removed with the session.
    std::string config_folder_;

    pid_t server_ = -1;
    pid_t manager_ = -1;
    std::string display_;
};

}  // namespace zorblane::testing
