// SPDX-License-Identifier: GPL-2.0-or-later
// Asking a far X server for every atom the window will name, all in one round trip, in place of
// SDL's one round trip each (about forty-five before its window is on screen, a second at 20 ms).
// Xlib keeps the answers in its cache of the display, where SDL's own questions then find them.
#pragma once

#include <span>

namespace zorblane {

// What SDL's X11 video and this window intern by name on the way to a window on screen. Only
// names that may be created: an atom asked only if it exists would come into being here.
std::span<const char* const> window_atom_names();

// Puts names into the atom cache of display (an Xlib Display) in one round trip; false when
// libX11 is not loaded or the server did not answer.
bool prefetch_atoms(void* display, std::span<const char* const> names);

// The next X display this process opens through XOpenDisplay (SDL's) has window_atom_names()
// prefetched as it opens, and a second display of the same name opened beside it, handed to
// the next call that names it; later displays are left as they come. The executable exports
// its own XOpenDisplay for this, which hands every call to libX11's.
void prefetch_atoms_of_next_display();

// Closes the second display when nobody asked for it (an SDL that opens only one).
void close_second_display();

}  // namespace zorblane
