// SPDX-License-Identifier: GPL-2.0-or-later
// The window's pictures handed to a Wayland compositor in shared memory (wl_shm), for where
// OpenGL would run on the processor: SDL 2.26's software renderer has no framebuffer of its own
// on Wayland and draws through OpenGL there, which took 56 % of a core at 960 x 720 under Mesa's
// llvmpipe. Here the picture the program has scaled goes straight into a buffer the compositor
// reads. Reached through libwayland-client, looked up by name as SDL itself does, on an event
// queue of its own so that SDL's events stay SDL's.
//
// Never waits for the compositor: a picture is drawn only into a buffer the compositor has let
// go of, and when it holds every one the frame is skipped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "display/window/surface_canvas.h"
#include "display/window/window_scaling.h"

namespace zorblane {

class SharedMemorySurface {
  public:
    // On the window's connection and surface (a wl_display and a wl_surface, as SDL's window
    // information gives them); nothing when libwayland-client cannot be had or the compositor
    // offers no wl_shm.
    static std::unique_ptr<SharedMemorySurface> of_surface(void* display, void* surface);

    // A buffer of this size to draw the next picture in, one the compositor has let go of; at
    // most three are kept. Nothing when the compositor still holds them all, or the connection is
    // lost.
    std::optional<SurfaceCanvas> canvas(int width, int height);
    // Gives the compositor the buffer last handed out by canvas, with the part drawn anew.
    void show(const WindowRect& drawn);

    ~SharedMemorySurface();
    SharedMemorySurface(const SharedMemorySurface&) = delete;
    SharedMemorySurface& operator=(const SharedMemorySurface&) = delete;

  private:
    struct Library;
    struct Buffer {
        SharedMemorySurface* owner = nullptr;
        void* proxy = nullptr;  // the wl_buffer
        void* memory = nullptr;
        std::size_t bytes = 0;
        int width = 0, height = 0;
        bool held = false;  // by the compositor, from its attachment until its release
        bool shown = false;
    };
    SharedMemorySurface() = default;
    static void released(void* data, void* buffer);
    void take_releases();
    bool make(Buffer& buffer, int width, int height);
    void drop(Buffer& buffer);

    std::unique_ptr<Library> library_;
    void* display_ = nullptr;
    void* surface_ = nullptr;
    void* queue_ = nullptr;
    void* wrapper_ = nullptr;   // the display, its events on queue_
    void* registry_ = nullptr;  // on queue_, as what is made from it
    void* shm_ = nullptr;
    std::array<Buffer, 3> buffers_{};
    Buffer* drawing_ = nullptr;  // handed out by canvas, not yet shown
};

}  // namespace zorblane
