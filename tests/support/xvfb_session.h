// A private X server (Xvfb) for tests of the window display, with helpers around xdotool and a
// screenshot of the whole screen.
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

struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
};

class XvfbSession {
  public:
    XvfbSession(int width, int height);
    ~XvfbSession();
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    bool running() const { return !display_.empty(); }
    const std::string& display() const { return display_; }  // ":N"
    // The first window with this title, waiting up to seconds; empty when none appeared.
    std::string find_window(const std::string& title, int seconds = 10) const;
    bool window_exists(const std::string& window) const;
    WindowGeometry geometry(const std::string& window) const;
    void focus(const std::string& window) const;
    void key(const std::string& name) const;  // an xdotool key name: 5, Up, Escape
    void resize(const std::string& window, int width, int height) const;
    Screenshot screenshot() const;

  private:
    std::string command(const std::string& arguments) const;

    pid_t server_ = -1;
    std::string display_;
};

}  // namespace zorblane::testing
