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

// Error is written only on failure and left untouched on success. The pointer returned refers to a
// static table, so it stays valid for later calls and the caller must not free it.
const SdlLibrary* load_sdl(std::string& error) {
    static SdlLibrary library;
    static std::string failure;
    // Initialising a static runs this lambda once, even when threads call together. The table and
    // the failure text are declared above it because the lambda fills them. A failed load is
    // remembered too: installing SDL2 while the program runs changes nothing until a restart.
    static const bool loaded = [] {
        // RTLD_NOW makes unresolved symbols fail here rather than at a later call, and RTLD_LOCAL
        // keeps SDL's symbols out of the global scope, so they are reached through this handle. On
        // success the handle is never closed, which keeps the table's pointers valid.
        void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // What to install, as the message of a missing ffmpeg says too; dlerror names the
            // file, which a user cannot install.
            failure = std::string("SDL2 is not installed (Debian package libsdl2-2.0-0): ") +
                      dlerror();
            return false;
        }
        SdlLibrary& l = library;
        // The chain stops at the first name not found, leaving the fields after it null. A
        // function added to the table needs its line here as well, or its pointer stays null
        // although loading succeeds.
        const bool all =
            resolve(handle, "SDL_SetHint", l.SetHint) &&
            resolve(handle, "SDL_InitSubSystem", l.InitSubSystem) &&
            resolve(handle, "SDL_QuitSubSystem", l.QuitSubSystem) &&
            resolve(handle, "SDL_GetError", l.GetError) &&
            resolve(handle, "SDL_GetDesktopDisplayMode", l.GetDesktopDisplayMode) &&
            resolve(handle, "SDL_GetWindowDisplayMode", l.GetWindowDisplayMode) &&
            resolve(handle, "SDL_CreateWindow", l.CreateWindow) &&
            resolve(handle, "SDL_DestroyWindow", l.DestroyWindow) &&
            resolve(handle, "SDL_GetWindowFlags", l.GetWindowFlags) &&
            resolve(handle, "SDL_SetWindowFullscreen", l.SetWindowFullscreen) &&
            resolve(handle, "SDL_CreateRenderer", l.CreateRenderer) &&
            resolve(handle, "SDL_DestroyRenderer", l.DestroyRenderer) &&
            resolve(handle, "SDL_GetRendererOutputSize", l.GetRendererOutputSize) &&
            resolve(handle, "SDL_SetRenderDrawColor", l.SetRenderDrawColor) &&
            resolve(handle, "SDL_RenderClear", l.RenderClear) &&
            resolve(handle, "SDL_RenderCopy", l.RenderCopy) &&
            resolve(handle, "SDL_RenderPresent", l.RenderPresent) &&
            resolve(handle, "SDL_CreateTexture", l.CreateTexture) &&
            resolve(handle, "SDL_DestroyTexture", l.DestroyTexture) &&
            resolve(handle, "SDL_LockTexture", l.LockTexture) &&
            resolve(handle, "SDL_UnlockTexture", l.UnlockTexture) &&
            resolve(handle, "SDL_PollEvent", l.PollEvent) &&
            resolve(handle, "SDL_WaitEventTimeout", l.WaitEventTimeout) &&
            resolve(handle, "SDL_StartTextInput", l.StartTextInput) &&
            resolve(handle, "SDL_GetPerformanceCounter", l.GetPerformanceCounter) &&
            resolve(handle, "SDL_GetPerformanceFrequency", l.GetPerformanceFrequency) &&
            resolve(handle, "SDL_OpenAudioDevice", l.OpenAudioDevice) &&
            resolve(handle, "SDL_CloseAudioDevice", l.CloseAudioDevice) &&
            resolve(handle, "SDL_PauseAudioDevice", l.PauseAudioDevice) &&
            resolve(handle, "SDL_GetQueuedAudioSize", l.GetQueuedAudioSize) &&
            resolve(handle, "SDL_QueueAudio", l.QueueAudio) &&
            resolve(handle, "SDL_GetCurrentVideoDriver", l.GetCurrentVideoDriver) &&
            resolve(handle, "SDL_GetWindowWMInfo", l.GetWindowWMInfo) &&
            resolve(handle, "SDL_EventState", l.EventState) &&
            resolve(handle, "SDL_LogSetOutputFunction", l.LogSetOutputFunction) &&
            resolve(handle, "SDL_SetWindowTitle", l.SetWindowTitle) &&
            resolve(handle, "SDL_SetWindowIcon", l.SetWindowIcon) &&
            resolve(handle, "SDL_CreateRGBSurfaceWithFormatFrom",
                    l.CreateRGBSurfaceWithFormatFrom) &&
            resolve(handle, "SDL_FreeSurface", l.FreeSurface) &&
            resolve(handle, "SDL_GetWindowDisplayIndex", l.GetWindowDisplayIndex) &&
            resolve(handle, "SDL_GetDisplayBounds", l.GetDisplayBounds) &&
            resolve(handle, "SDL_GetDisplayUsableBounds", l.GetDisplayUsableBounds) &&
            resolve(handle, "SDL_GetWindowPosition", l.GetWindowPosition) &&
            resolve(handle, "SDL_SetWindowPosition", l.SetWindowPosition) &&
            resolve(handle, "SDL_GetWindowSize", l.GetWindowSize) &&
            resolve(handle, "SDL_GetWindowSizeInPixels", l.GetWindowSizeInPixels) &&
            resolve(handle, "SDL_SetWindowSize", l.SetWindowSize) &&
            resolve(handle, "SDL_GetTicks64", l.GetTicks64) &&
            resolve(handle, "SDL_GL_CreateContext", l.GL_CreateContext) &&
            resolve(handle, "SDL_GL_DeleteContext", l.GL_DeleteContext) &&
            resolve(handle, "SDL_GL_GetProcAddress", l.GL_GetProcAddress);
        if (!all) failure = "libSDL2-2.0.so.0 lacks a function this program needs";
        return all;
    }();
    // Each failing call gets the stored text again, not just the one that tried to load.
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
