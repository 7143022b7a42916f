// SPDX-License-Identifier: GPL-2.0-or-later
// Whether the X server is far from the program, as under ssh -X: there every byte of a frame
// crosses a network, each round trip costs tens of milliseconds, and OpenGL can only be indirect
// or emulated. Told from DISPLAY and from what the server offers, in this one place.
#pragma once

#include <string_view>

namespace zorblane {

// Whether the X server offers MIT-SHM (shared memory for images); unknown when it was not asked.
enum class SharedMemory { offered, missing, unknown };

enum class DisplayReach { local, remote };

// Remote when DISPLAY names a host ("localhost:10.0", as ssh -X sets it, "tcp/host:0",
// "[::1]:0"), which Xlib reaches over TCP even on this machine, or when the server has no
// shared memory to offer (a forwarding server that hides it). Local for ":0", "unix:0",
// "unix/…:0" and the socket paths some systems put in DISPLAY ("/tmp/launch-…/org.x:0").
DisplayReach x11_display_reach(std::string_view display_name, SharedMemory shared_memory);

}  // namespace zorblane
