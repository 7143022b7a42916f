// SPDX-License-Identifier: GPL-2.0-or-later
// SDL2, loaded when a window is first opened rather than when the program starts: SDL brings in
// some fifty libraries (X11, Wayland, PulseAudio, ALSA and theirs), which would cost every run in
// a terminal or headless both start-up time and memory. The functions the window display uses
// are looked up once and called through this table.
#pragma once

#include <SDL2/SDL.h>

#include <string>

// SDL_syswm.h brings in Xlib.h and its macros (None, Status, True, ...): only x11_connection.cpp
// and wayland_connection.cpp include it. Its one function is declared here as it declares it,
// which the compiler holds against SDL's own where both are seen.
struct SDL_SysWMinfo;
extern "C" DECLSPEC SDL_bool SDLCALL SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info);

namespace zorblane {

struct SdlLibrary {
#define SDL_SYMBOL(name) decltype(&SDL_##name) name;
#include "display/window/sdl_symbols.h"
#undef SDL_SYMBOL
};

// The library, loaded on first use; nullptr (with the reason in error) when it cannot be.
const SdlLibrary* load_sdl(std::string& error);

// Whether SDL's video runs on an X server that cannot render directly (Xvfb, most remote X):
// there OpenGL is emulated on the processor at great cost, in time and memory, and SDL's plain
// software renderer is cheaper. Asked before the first window, which SDL would make for OpenGL.
bool x11_without_direct_rendering(const SdlLibrary& sdl);

}  // namespace zorblane
