// SPDX-License-Identifier: GPL-2.0-or-later
// Telling OpenGL on the processor from OpenGL on a GPU.
#include "display/window/renderer_choice.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <string_view>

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

bool probe_in_this_process(const SdlLibrary& sdl) {
    if (sdl.InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // SDL's software renderer needs a framebuffer of the video driver's own, which only its X11
    // driver has: on Wayland it draws into an OpenGL texture, and costs as much as OpenGL.
    const char* driver = sdl.GetCurrentVideoDriver();
    if (!driver || std::string_view(driver) != "x11") return false;
    // Without direct rendering on X11 OpenGL can only be emulated; no need to ask it.
    if (x11_without_direct_rendering(sdl)) return true;
    SDL_Window* probe = sdl.CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16,
                                         16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe) return false;
    SDL_GLContext context = sdl.GL_CreateContext(probe);
    if (!context) return false;
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned gl_renderer = 0x1F01;  // GL_RENDERER
    const auto get_string = reinterpret_cast<GetString>(sdl.GL_GetProcAddress("glGetString"));
    const unsigned char* name = get_string ? get_string(gl_renderer) : nullptr;
    return name && is_software_opengl(reinterpret_cast<const char*>(name));
}

}  // namespace

bool software_rendering_is_cheaper(const SdlLibrary& sdl) {
    // In a child process, which then ends without tidying up: Mesa, once loaded for the question,
    // would keep its threads and tens of megabytes for the rest of the run.
    int ends[2];
    if (pipe(ends) != 0) return false;
    const pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    if (child == 0) {
        close(ends[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) dup2(quiet, 2);  // Mesa speaks up while it looks for a driver
        const char answer = probe_in_this_process(sdl) ? 'y' : 'n';
        [[maybe_unused]] const ssize_t written = write(ends[1], &answer, 1);
        _exit(0);
    }
    close(ends[1]);
    char answer = 'n';
    pollfd descriptor{ends[0], POLLIN, 0};
    // A server that does not answer in that time would stall the window's own start as well.
    if (poll(&descriptor, 1, 5000) != 1 || read(ends[0], &answer, 1) != 1) answer = 'n';
    close(ends[0]);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return answer == 'y';
}

}  // namespace zorblane
