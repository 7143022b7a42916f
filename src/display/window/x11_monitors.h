// SPDX-License-Identifier: GPL-2.0-or-later
// The refresh rate of the monitor a window is on, as the X server's RandR extension tells it:
// the current mode of the CRTC under the window's centre, its dot clock over its total pixels,
// exact to the hundredth (SDL rounds it to whole hertz, and SDL_GetWindowDisplayMode gives the
// full-screen mode nearest the window's size, not the one the monitor runs). libXrandr is looked
// up at run time, where SDL's X11 video has usually loaded it already.
#pragma once

#include <SDL2/SDL_video.h>

#include <memory>
#include <span>
#include <vector>

union SDL_Event;

namespace zorblane {

struct SdlLibrary;

// A monitor's place on the X screen and its refresh rate, 0 where the mode gives none (Xvfb).
struct MonitorArea {
    int x = 0, y = 0, width = 0, height = 0;
    double hertz = 0;
};

// A mode's refresh rate from its timings: an interlaced mode refreshes each half of its lines, a
// double-scanned one shows each line twice. 0 when the timings are missing.
enum class ScanFlags { progressive, interlaced, double_scanned };
double mode_refresh_rate(unsigned long dot_clock, unsigned horizontal_total,
                         unsigned vertical_total, ScanFlags scan);

// The monitor holding the point, the first where they overlap; none when no monitor does.
const MonitorArea* monitor_holding(std::span<const MonitorArea> monitors, int x, int y);
// The refresh rate of the monitor holding the point, else of the nearest one (a window's centre
// can be off every monitor); 0 without monitors.
double refresh_rate_at(std::span<const MonitorArea> monitors, int x, int y);

class X11Monitors {
  public:
    // Nothing when the window is not on X11, or the server or libXrandr lacks RandR 1.3.
    static std::unique_ptr<X11Monitors> of_window(const SdlLibrary& sdl, SDL_Window* window);
    // The same on a connection of the caller's own (an Xlib Display*), which it keeps open.
    static std::unique_ptr<X11Monitors> of_display(void* display);
    ~X11Monitors();
    X11Monitors(const X11Monitors&) = delete;
    X11Monitors& operator=(const X11Monitors&) = delete;

    // The refresh rate of the monitor under this point of the screen, 0 when unknown. Each CRTC
    // is asked once, and only until one holds the point: one round trip on one monitor.
    double refresh_rate_at(int x, int y);
    // Forgets what it read: the monitors are asked again at the next question.
    void forget() { stale_ = true; }
    // Whether an X event that SDL passed on (SDL_SYSWMEVENT) says the monitors or their modes
    // changed; they are then asked again at the next question.
    bool notice(const SDL_Event& event);

  private:
    X11Monitors() = default;
    void read_screen();
    bool read_next_crtc();

    void* display_ = nullptr;
    unsigned long root_ = 0;
    int event_base_ = 0;
    bool stale_ = true;
    unsigned long config_time_ = 0;     // when the server's configuration last changed
    std::vector<unsigned long> crtcs_;  // the screen's, in the server's order
    std::size_t crtcs_read_ = 0;
    struct Mode {
        unsigned long id;
        double hertz;
    };
    std::vector<Mode> modes_;
    std::vector<MonitorArea> monitors_;  // the CRTCs read so far that show something
};

}  // namespace zorblane
