// SPDX-License-Identifier: GPL-2.0-or-later
// The bell as the PC's own speaker sounds it, the same wherever the program makes the sound itself:
// the window's audio and the web page's (web/page.js repeats the figures, held to these by a
// test). A terminal rings its own bell.
#pragma once

namespace zorblane {

// A square wave of about 904 Hz for a third of a second.
inline constexpr double bell_hertz = 904.0;
inline constexpr double bell_seconds = 1.0 / 3.0;

}  // namespace zorblane
