// SPDX-License-Identifier: GPL-2.0-or-later
// Changes an X server's monitor to another of its modes through RandR, from a client of the
// test's own, as a desktop's display settings do.
#pragma once

#include <string>

namespace zorblane::testing {

// Switches every CRTC that shows something on the display (":N") to its mode of this width and
// refresh rate (within a tenth of a hertz); whether one could be.
bool switch_monitor_mode(const std::string& display, unsigned width, double hertz);

}  // namespace zorblane::testing
