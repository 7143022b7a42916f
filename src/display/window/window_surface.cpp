// SPDX-License-Identifier: GPL-2.0-or-later
// Drawing into the window's own surface and sending the part drawn.
#include "display/window/window_surface.h"

#include "display/window/sdl_library.h"

namespace zorblane {

std::unique_ptr<WindowSurface> WindowSurface::of_window(const SdlLibrary& sdl, SDL_Window* window) {
    // SDL_PIXELFORMAT_RGB888 is XRGB8888: the 24-bit TrueColor visual of every local X server.
    const SDL_Surface* surface = sdl.GetWindowSurface(window);
    if (!surface || !surface->format || surface->format->format != SDL_PIXELFORMAT_RGB888)
        return nullptr;
    return std::unique_ptr<WindowSurface>(new WindowSurface(sdl, window));
}

std::optional<SurfaceCanvas> WindowSurface::canvas(Repaint repaint) {
    // SDL keeps the surface until the window's size changes, and then makes a new one here.
    SDL_Surface* surface = sdl_.GetWindowSurface(window_);
    if (!surface || !surface->pixels || surface->w <= 0 || surface->h <= 0) return std::nullopt;
    const bool fresh = repaint == Repaint::whole_window || surface->pixels != pixels_ ||
                       surface->w != width_ || surface->h != height_;
    pixels_ = surface->pixels;
    width_ = surface->w;
    height_ = surface->h;
    whole_ = whole_ || fresh;
    return SurfaceCanvas{static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h,
                         surface->pitch, fresh};
}

void WindowSurface::show(const WindowRect& drawn) {
    if (whole_) {
        whole_ = false;
        const SDL_Rect all{0, 0, width_, height_};
        sdl_.UpdateWindowSurfaceRects(window_, &all, 1);
        return;
    }
    const SDL_Rect part{drawn.x, drawn.y, drawn.width, drawn.height};
    sdl_.UpdateWindowSurfaceRects(window_, &part, 1);
}

}  // namespace zorblane
