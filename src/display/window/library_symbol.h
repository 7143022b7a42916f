// SPDX-License-Identifier: GPL-2.0-or-later
// A function of a library the window loads at run time (libX11, libXrandr, libXrender, as SDL
// does), looked up by name into a pointer of its own type.
#pragma once

#include <dlfcn.h>

namespace zorblane {

// Whether library has a function of this name; function is set either way (null when not).
template <typename Function>
bool resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

}  // namespace zorblane
