// SPDX-License-Identifier: GPL-2.0-or-later
// Telling OpenGL on the processor from OpenGL on a GPU.
#include "display/window/renderer_choice.h"

#include <array>
#include <chrono>
#include <string>
#include <string_view>

#include "display/common/child_process.h"
#include "display/window/sdl_library.h"

namespace zorblane {

bool is_software_opengl(std::string_view gl_renderer) {
    // Mesa's names: "llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer" (swrast),
    // and zink or virgl layered over llvmpipe name it in brackets.
    constexpr std::array names{"llvmpipe", "softpipe", "Software Rasterizer", "swrast"};
    for (const std::string_view name : names) {
        if (gl_renderer.find(name) != std::string_view::npos) return true;
    }
    return false;
}

namespace {

OpenGl probe_in_this_process(const SdlLibrary& sdl) {
    if (sdl.InitSubSystem(SDL_INIT_VIDEO) != 0) return OpenGl::gpu;
    const char* driver = sdl.GetCurrentVideoDriver();
    const std::string_view name = driver ? driver : "";
    if (name != "x11" && name != "wayland") return OpenGl::gpu;
    // Without direct rendering on X11 OpenGL can only be emulated; no need to ask it.
    if (x11_without_direct_rendering(sdl)) return OpenGl::processor;
    SDL_Window* probe = sdl.CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16,
                                         16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe) return OpenGl::missing;
    SDL_GLContext context = sdl.GL_CreateContext(probe);
    if (!context) return OpenGl::missing;
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned gl_renderer = 0x1F01;  // GL_RENDERER
    const auto get_string = reinterpret_cast<GetString>(sdl.GL_GetProcAddress("glGetString"));
    const unsigned char* renderer = get_string ? get_string(gl_renderer) : nullptr;
    if (!renderer) return OpenGl::missing;
    return is_software_opengl(reinterpret_cast<const char*>(renderer)) ? OpenGl::processor
                                                                       : OpenGl::gpu;
}

}  // namespace

OpenGl opengl_in_a_window(const SdlLibrary& sdl) {
    // In a child process, which then ends without tidying up: Mesa, once loaded for the question,
    // would keep its threads and tens of megabytes for the rest of the run. Its error output is
    // /dev/null, since Mesa speaks up while it looks for a driver.
    std::string answers;
    try {
        ChildProcess child = ChildProcess::fork_answering([&sdl] {
            return std::string(
                1, static_cast<char>('0' + static_cast<int>(probe_in_this_process(sdl))));
        });
        // The server has answered a connection already; Mesa's start takes a few hundred
        // milliseconds at most. A server that stalls here gets the window that OpenGL on a GPU
        // would, and holds the start up no longer.
        child.read_until(answers, ChildProcess::Clock::now() + std::chrono::seconds(2), 1);
    } catch (const ChildStartError&) {
        return OpenGl::gpu;
    }
    const char answer = answers.empty() ? '0' : answers[0];
    switch (answer) {
        case '0' + static_cast<int>(OpenGl::processor):
            return OpenGl::processor;
        case '0' + static_cast<int>(OpenGl::missing):
            return OpenGl::missing;
        default:
            return OpenGl::gpu;
    }
}

}  // namespace zorblane
