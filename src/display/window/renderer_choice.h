// SPDX-License-Identifier: GPL-2.0-or-later
// Whether the window draws through OpenGL or SDL's software renderer. Without a GPU driver Mesa
// emulates OpenGL on the processor (llvmpipe, softpipe, swrast): at 960 x 720 and 70 frames a
// second that took 28-38 % of a core, 113 MB and 32 threads, where the software renderer, which
// only copies the picture the program has already scaled, takes a few per cent.
#pragma once

#include <string_view>

namespace zorblane {

struct SdlLibrary;

// Whether OpenGL's renderer string (GL_RENDERER) names one of Mesa's processor renderers.
bool is_software_opengl(std::string_view gl_renderer);

// Whether SDL's software renderer should draw the window: on X11, where OpenGL is emulated, asked
// of OpenGL itself in a hidden window of its own before SDL's video starts (SDL would otherwise
// pick OpenGL whenever it is there), or known without asking on an X server that cannot render
// directly. False when OpenGL cannot be had at all (SDL then takes its software renderer by
// itself), and off X11, where SDL's software renderer draws through OpenGL anyway.
bool software_rendering_is_cheaper(const SdlLibrary& sdl);

}  // namespace zorblane
