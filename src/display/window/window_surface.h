// SPDX-License-Identifier: GPL-2.0-or-later
// The window's pictures drawn straight into its own surface (SDL's window framebuffer, on a local
// X server an image in shared memory, MIT-SHM), for where OpenGL would run on the processor.
// SDL's software renderer cleared the whole window, copied a streaming texture into it and sent
// all of it every frame: at 1920 x 1080 full screen 11-13 % of a core for the program and 18-24 %
// for Xorg. Here the scaler writes the picture into the surface, only the picture's rectangle
// goes to the server, and the black bars only when the surface is new, resized or exposed.
//
// A window with this surface has no renderer: SDL gives a window one or the other.
#pragma once

#include <memory>
#include <optional>

#include "display/window/surface_canvas.h"
#include "display/window/window_scaling.h"

struct SDL_Window;

namespace zorblane {

struct SdlLibrary;

class WindowSurface {
  public:
    // Nothing when SDL gives the window no surface, or one whose pixels are not XRGB8888, the
    // scaler's; the window may then still have a renderer.
    static std::unique_ptr<WindowSurface> of_window(const SdlLibrary& sdl, SDL_Window* window);

    // The surface at the window's present size, made anew by SDL after a resize; fresh when it is
    // new or the whole window was asked for. Nothing when SDL cannot make one.
    std::optional<SurfaceCanvas> canvas(Repaint repaint);
    // Sends what was drawn since canvas: the whole surface when it was fresh, else only the
    // rectangle drawn.
    void show(const WindowRect& drawn);

  private:
    WindowSurface(const SdlLibrary& sdl, SDL_Window* window) : sdl_(sdl), window_(window) {}

    const SdlLibrary& sdl_;
    SDL_Window* window_;
    // The surface last handed out, to tell a new one from it.
    void* pixels_ = nullptr;
    int width_ = 0, height_ = 0;
    bool whole_ = true;  // the next show sends the whole surface
};

}  // namespace zorblane
