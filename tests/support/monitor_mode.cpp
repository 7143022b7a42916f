// SPDX-License-Identifier: GPL-2.0-or-later
// Mode changes through RandR.
#include "support/monitor_mode.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cmath>

namespace zorblane::testing {

// Goes through the screen's CRTCs and, for each one that shows a mode, looks for the first mode of
// the wanted width and refresh rate and sets it. The server's resource list supplies both the
// CRTCs and the modes, so it is freed only after the loop.
bool switch_monitor_mode(const std::string& display_name, unsigned width, double hertz) {
    ::Display* display = XOpenDisplay(display_name.c_str());
    if (!display) return false;
    XRRScreenResources* resources =
        XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    bool switched = false;
    for (int c = 0; resources && c < resources->ncrtc; ++c) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[c]);
        if (!crtc) continue;
        for (int m = 0; crtc->mode != 0 && m < resources->nmode; ++m) {
            const XRRModeInfo& mode = resources->modes[m];
            // The totals are divisors below, so modes without them are passed over.
            if (mode.width != width || mode.hTotal == 0 || mode.vTotal == 0) continue;
            // The totals include blanking: 148.5 MHz over 2200 x 1125 is 60 Hz.
            const double rate = static_cast<double>(mode.dotClock) /
                                (static_cast<double>(mode.hTotal) * mode.vTotal);
            if (std::abs(rate - hertz) > 0.1) continue;
            // Position, rotation and outputs are handed back as they were, so only the mode
            // changes.
            switched = XRRSetCrtcConfig(display, resources, resources->crtcs[c], CurrentTime,
                                        crtc->x, crtc->y, mode.id, crtc->rotation, crtc->outputs,
                                        crtc->noutput) == RRSetConfigSuccess;
            break;
        }
        XRRFreeCrtcInfo(crtc);
    }
    if (resources) XRRFreeScreenResources(resources);
    XCloseDisplay(display);
    return switched;
}

}  // namespace zorblane::testing
