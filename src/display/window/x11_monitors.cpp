// SPDX-License-Identifier: GPL-2.0-or-later
// The monitors' refresh rates from RandR, through a libXrandr looked up at run time.
#include "display/window/x11_monitors.h"

#include <SDL2/SDL_syswm.h>
#include <X11/extensions/Xrandr.h>
#include <dlfcn.h>

#include <algorithm>
#include <limits>

#include "display/window/library_symbol.h"
#include "display/window/sdl_library.h"

namespace zorblane {

double mode_refresh_rate(unsigned long dot_clock, unsigned horizontal_total,
                         unsigned vertical_total, ScanFlags scan) {
    // Any zero timing ends here, before the division, so a caller reads 0 as an unknown rate.
    if (dot_clock == 0 || horizontal_total == 0 || vertical_total == 0) return 0;
    // Held as a double so that halving an odd total keeps the half line. A dot clock of 74250000
    // with totals of 2200 by 1125 gives 30 when progressive; interlaced, it counts 562.5 lines and
    // gives 60.
    double lines = vertical_total;
    if (scan == ScanFlags::interlaced) lines /= 2;
    if (scan == ScanFlags::double_scanned) lines *= 2;
    return static_cast<double>(dot_clock) / (static_cast<double>(horizontal_total) * lines);
}

const MonitorArea* monitor_holding(std::span<const MonitorArea> monitors, int x, int y) {
    for (const MonitorArea& monitor : monitors) {
        // The right and bottom edges are exclusive: a monitor 1920 wide at x 0 holds 0 to 1919,
        // and 1920 falls to a neighbour that starts there.
        if (x >= monitor.x && x < monitor.x + monitor.width && y >= monitor.y &&
            y < monitor.y + monitor.height)
            return &monitor;
    }
    return nullptr;
}

double refresh_rate_at(std::span<const MonitorArea> monitors, int x, int y) {
    if (const MonitorArea* holding = monitor_holding(monitors, x, y)) return holding->hertz;
    double nearest = std::numeric_limits<double>::max(), hertz = 0;
    for (const MonitorArea& monitor : monitors) {
        // How far the point is outside the monitor across and down, 0 where it is within.
        const double across = std::max({0.0, static_cast<double>(monitor.x) - x,
                                        static_cast<double>(x) - (monitor.x + monitor.width - 1)});
        // The last pixel inside is the origin plus the size minus 1, so a point at y 1085 is 6
        // below a monitor of height 1080 at y 0.
        const double down = std::max({0.0, static_cast<double>(monitor.y) - y,
                                      static_cast<double>(y) - (monitor.y + monitor.height - 1)});
        // The squared distance orders the monitors just as the distance would, without a root.
        const double distance = across * across + down * down;
        // Strictly less, so the earlier monitor in the list wins a tie.
        if (distance < nearest) {
            nearest = distance;
            hertz = monitor.hertz;
        }
    }
    return hertz;
}

namespace {

struct Xrandr {
    Bool (*QueryExtension)(::Display*, int*, int*) = nullptr;
    Status (*QueryVersion)(::Display*, int*, int*) = nullptr;
    XRRScreenResources* (*GetScreenResourcesCurrent)(::Display*, Window) = nullptr;
    void (*FreeScreenResources)(XRRScreenResources*) = nullptr;
    XRRCrtcInfo* (*GetCrtcInfo)(::Display*, XRRScreenResources*, RRCrtc) = nullptr;
    void (*FreeCrtcInfo)(XRRCrtcInfo*) = nullptr;
    void (*SelectInput)(::Display*, Window, int) = nullptr;
    int (*UpdateConfiguration)(XEvent*) = nullptr;
};

// libXrandr for the life of the process: SDL's own copy where it loaded one, which keeps the
// extension's state for the connection in one place.
const Xrandr* xrandr() {
    static Xrandr functions;
    // Runs once, on the first call, and its result stands: a library that could not be loaded is
    // not tried again.
    static const bool loaded = [] {
        // RTLD_NOLOAD gives a handle only if the library is already in the process. The handle is
        // never closed, which keeps the function pointers valid.
        void* library = dlopen("libXrandr.so.2", RTLD_NOW | RTLD_NOLOAD);
        if (!library) library = dlopen("libXrandr.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library) return false;
        Xrandr& x = functions;
        return resolve(library, "XRRQueryExtension", x.QueryExtension) &&
               resolve(library, "XRRQueryVersion", x.QueryVersion) &&
               resolve(library, "XRRGetScreenResourcesCurrent", x.GetScreenResourcesCurrent) &&
               resolve(library, "XRRFreeScreenResources", x.FreeScreenResources) &&
               resolve(library, "XRRGetCrtcInfo", x.GetCrtcInfo) &&
               resolve(library, "XRRFreeCrtcInfo", x.FreeCrtcInfo) &&
               resolve(library, "XRRSelectInput", x.SelectInput) &&
               resolve(library, "XRRUpdateConfiguration", x.UpdateConfiguration);
    }();
    // The table is handed out only when every symbol was found, so callers need not test single
    // pointers.
    return loaded ? &functions : nullptr;
}

// Interlace is tested first and wins when a mode has both flags.
ScanFlags scan_of(XRRModeFlags flags) {
    if (flags & RR_Interlace) return ScanFlags::interlaced;
    if (flags & RR_DoubleScan) return ScanFlags::double_scanned;
    return ScanFlags::progressive;
}

}  // namespace

std::unique_ptr<X11Monitors> X11Monitors::of_window(const SdlLibrary& sdl, SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads the version in the structure to learn which layout the caller was built with, so
    // it must be set before the call.
    SDL_VERSION(&info.version);
    if (!sdl.GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    std::unique_ptr<X11Monitors> monitors = of_display(info.info.x11.display);
    // RandR's events reach the program only as raw events.
    if (monitors) sdl.EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return monitors;
}

std::unique_ptr<X11Monitors> X11Monitors::of_display(void* display) {
    const Xrandr* x = xrandr();
    auto* connection = static_cast<::Display*>(display);
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    // Each test guards the next one. The request for the current resources without a probe arrived
    // with RandR 1.3, hence the lowest version accepted.
    if (!x || !connection || !x->QueryExtension(connection, &event_base, &error_base) ||
        !x->QueryVersion(connection, &major, &minor) || major < 1 || (major == 1 && minor < 3))
        return nullptr;
    std::unique_ptr<X11Monitors> monitors(new X11Monitors);
    monitors->display_ = display;
    monitors->root_ = DefaultRootWindow(connection);
    // The server assigns the extension's event numbers at run time; notice() adds this base to
    // recognise them.
    monitors->event_base_ = event_base;
    // A mask of its own replaces the client's earlier one on the root window: SDL's output
    // changes stay in it.
    x->SelectInput(connection, monitors->root_,
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    return monitors;
}

X11Monitors::~X11Monitors() = default;

void X11Monitors::read_screen() {
    // Not null here: of_display() makes an object only after xrandr() has succeeded.
    const Xrandr& x = *xrandr();
    auto* display = static_cast<::Display*>(display_);
    // Cleared before the request, so a failed read leaves the lists empty and the rate 0 until
    // notice() or forget() marks them stale again.
    stale_ = false;
    crtcs_.clear();
    crtcs_read_ = 0;
    modes_.clear();
    monitors_.clear();
    // The configuration as the server has it, without probing the outputs (which can take
    // seconds).
    XRRScreenResources* resources = x.GetScreenResourcesCurrent(display, root_);
    if (!resources) return;
    config_time_ = resources->configTimestamp;
    // Copied, because the resources are freed below while read_next_crtc() still needs the list.
    crtcs_.assign(resources->crtcs, resources->crtcs + resources->ncrtc);
    for (int i = 0; i < resources->nmode; ++i) {
        const XRRModeInfo& mode = resources->modes[i];
        modes_.push_back({mode.id, mode_refresh_rate(mode.dotClock, mode.hTotal, mode.vTotal,
                                                     scan_of(mode.modeFlags))});
    }
    x.FreeScreenResources(resources);
}

// True means that a CRTC was used up, even if it added no monitor; false means that none is left.
bool X11Monitors::read_next_crtc() {
    if (crtcs_read_ >= crtcs_.size()) return false;
    const Xrandr& x = *xrandr();
    // The CRTC's request carries only the time of the configuration it was listed in.
    XRRScreenResources resources{};
    resources.configTimestamp = config_time_;
    // The index moves on whatever the reply, so a failing CRTC cannot hold the caller's loop on
    // itself.
    XRRCrtcInfo* crtc =
        x.GetCrtcInfo(static_cast<::Display*>(display_), &resources, crtcs_[crtcs_read_++]);
    if (!crtc) return true;
    // A CRTC that is switched off has mode 0 and covers no part of the screen.
    if (crtc->mode != 0 && crtc->width > 0 && crtc->height > 0) {
        const auto mode = std::find_if(modes_.begin(), modes_.end(),
                                       [&](const Mode& known) { return known.id == crtc->mode; });
        // A mode missing from the list still gives the monitor its place, with a rate of 0.
        monitors_.push_back({crtc->x, crtc->y, static_cast<int>(crtc->width),
                             static_cast<int>(crtc->height),
                             mode == modes_.end() ? 0 : mode->hertz});
    }
    x.FreeCrtcInfo(crtc);
    return true;
}

double X11Monitors::refresh_rate_at(int x, int y) {
    if (stale_) read_screen();
    // Monitors already read are tried first, so a window that stays on one costs no further round
    // trip. When the CRTCs run out, the nearest monitor decides below.
    while (!monitor_holding(monitors_, x, y) && read_next_crtc()) {
    }
    // Qualified because the member of the same name hides the free function.
    return zorblane::refresh_rate_at(monitors_, x, y);
}

bool X11Monitors::notice(const SDL_Event& event) {
    // The type is tested first, as the syswm member of the union holds a message only for that
    // event.
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    XEvent& x_event = event.syswm.msg->msg.x11.event;
    if (x_event.type == event_base_ + RRScreenChangeNotify) {
        // Xlib's idea of the screen's size follows only this way.
        xrandr()->UpdateConfiguration(&x_event);
    } else if (x_event.type != event_base_ + RRNotify) {
        return false;
    }
    // Only marks the lists, so a burst of events costs a single new read at the next question.
    stale_ = true;
    return true;
}

}  // namespace zorblane
