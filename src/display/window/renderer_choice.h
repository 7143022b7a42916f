// SPDX-License-Identifier: GPL-2.0-or-later
// How the window draws: through OpenGL, or without it where Mesa would emulate OpenGL on the
// processor (llvmpipe, softpipe, swrast). At 960 x 720 and 70 frames a second that took 28-38 %
// of a core, 113 MB and 32 threads on X11 and 56 % on Wayland, where drawing the picture the
// program has already scaled without OpenGL takes a few per cent.
#pragma once

#include <string_view>

namespace zorblane {

struct SdlLibrary;

// Whether OpenGL's renderer string (GL_RENDERER) names one of Mesa's processor renderers.
bool is_software_opengl(std::string_view gl_renderer);

// What OpenGL would run on for SDL's video as it starts here.
enum class OpenGl { gpu, processor, missing };

// What OpenGL would run on, asked of OpenGL itself in a hidden window of its own, in a short-lived
// child process, before SDL's video starts (SDL would otherwise pick OpenGL whenever it is there);
// known without asking on an X server that cannot render directly. Where the window then draws:
// OpenGL on a GPU; SDL's software renderer on X11 otherwise (SDL takes it by itself where OpenGL is
// missing); on Wayland, where SDL's software renderer draws through OpenGL too, buffers of the
// program's own in shared memory (window/shared_memory_surface). The answer is gpu when the
// question cannot be asked, and on a video driver other than those two.
OpenGl opengl_in_a_window(const SdlLibrary& sdl);

}  // namespace zorblane
