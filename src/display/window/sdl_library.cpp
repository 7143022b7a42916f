// SPDX-License-Identifier: GPL-2.0-or-later
// Loading SDL2 on demand.
#include "display/window/sdl_library.h"

#include <dlfcn.h>

#include <string_view>

namespace zorblane {
namespace {

// Loads SDL2 at run time into a table of function pointers, and checks through libX11 whether an X
// server offers direct rendering. The first load_sdl call opens the library and fills the table
// through resolve; later calls reuse that outcome, success or failure. The table is handed out
// only when every lookup succeeded, so callers need not test single pointers.
// x11_without_direct_rendering takes that table and needs SDL's video started first, since it asks
// SDL for the current driver.
template <typename Function>
bool resolve(void* library, const char* name, Function& function) {
    // The target type comes from the table field passed in, and dlsym knows nothing of signatures:
    // a name paired with the wrong field would compile wherever the cast does and only go wrong
    // when called.
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

}  // namespace

const SdlLibrary* load_sdl(std::string& error) {
    static SdlLibrary library;
    static std::string failure;
    static const bool loaded = [] {
        void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // What to install, as the message of a missing ffmpeg says too; dlerror names the
            // file, which a user cannot install.
            failure =
                std::string("SDL2 is not installed (Debian package libsdl2-2.0-0): ") + dlerror();
            return false;
        }
        SdlLibrary& l = library;
        bool all = true;
#define SDL_SYMBOL(name) all = all && resolve(handle, "SDL_" #name, l.name);
#include "display/window/sdl_symbols.h"
#undef SDL_SYMBOL
        if (!all) failure = "libSDL2-2.0.so.0 lacks a function this program needs";
        return all;
    }();
    if (!loaded) {
        error = failure;
        return nullptr;
    }
    return &library;
}

// True only when the server was reached and denied both extensions. Another driver, a missing
// library or function, or a connection that fails gives false, so an unanswered question counts as
// direct rendering being there.
bool x11_without_direct_rendering(const SdlLibrary& sdl) {
    const char* driver = sdl.GetCurrentVideoDriver();
    // The driver name is null while SDL's video is not started. The string_view compares the
    // characters; comparing the bare pointers would not.
    if (!driver || std::string_view(driver) != "x11") return false;
    // SDL's X11 video has libX11 loaded by now; a connection of our own asks the server.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD gives a handle only if the library is already in the process, and loads nothing
    // otherwise.
    if (!x11) return false;
    using OpenDisplay = void* (*)(const char*);
    using CloseDisplay = int (*)(void*);
    using QueryExtension = int (*)(void*, const char*, int*, int*, int*);
    const auto open_display = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
    const auto close_display = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
    const auto query = reinterpret_cast<QueryExtension>(dlsym(x11, "XQueryExtension"));
    bool without = false;
    if (open_display && close_display && query) {
        // A null name makes Xlib use the DISPLAY environment variable.
        if (void* display = open_display(nullptr)) {
            int opcode = 0, event = 0, error = 0;
            // XQueryExtension returns zero for an extension the server lacks. DRI2 is asked about
            // only when DRI3 is missing: a server with DRI2 alone gives true && false, so without
            // stays false. The three numbers must be passed but are not used.
            without = !query(display, "DRI3", &opcode, &event, &error) &&
                      !query(display, "DRI2", &opcode, &event, &error);
            close_display(display);
        }
    }
    // Gives back the reference the dlopen above took, even with RTLD_NOLOAD; SDL's own keeps the
    // library loaded. It comes after close_display, whose code lives in that library.
    dlclose(x11);
    return without;
}

}  // namespace zorblane
