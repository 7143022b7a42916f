// SPDX-License-Identifier: GPL-2.0-or-later
// SDL2, loaded when a window is first opened rather than when the program starts: SDL brings in
// some fifty libraries (X11, Wayland, PulseAudio, ALSA and theirs), which would cost every run in
// a terminal or headless both start-up time and memory. The functions the window display uses
// are looked up once and called through this table.
#pragma once

#include <SDL2/SDL.h>

#include <string>

// SDL_syswm.h brings in Xlib.h and its macros (None, Status, True, ...): only x11_connection.cpp
// includes it.
struct SDL_SysWMinfo;

namespace zorblane {

struct SdlLibrary {
    decltype(&SDL_SetHint) SetHint;
    decltype(&SDL_InitSubSystem) InitSubSystem;
    decltype(&SDL_QuitSubSystem) QuitSubSystem;
    decltype(&SDL_GetError) GetError;
    decltype(&SDL_GetDesktopDisplayMode) GetDesktopDisplayMode;
    decltype(&SDL_GetWindowDisplayMode) GetWindowDisplayMode;
    decltype(&SDL_CreateWindow) CreateWindow;
    decltype(&SDL_DestroyWindow) DestroyWindow;
    decltype(&SDL_GetWindowFlags) GetWindowFlags;
    decltype(&SDL_SetWindowFullscreen) SetWindowFullscreen;
    decltype(&SDL_CreateRenderer) CreateRenderer;
    decltype(&SDL_DestroyRenderer) DestroyRenderer;
    decltype(&SDL_GetRendererOutputSize) GetRendererOutputSize;
    decltype(&SDL_SetRenderDrawColor) SetRenderDrawColor;
    decltype(&SDL_RenderClear) RenderClear;
    decltype(&SDL_RenderCopy) RenderCopy;
    decltype(&SDL_RenderPresent) RenderPresent;
    decltype(&SDL_CreateTexture) CreateTexture;
    decltype(&SDL_DestroyTexture) DestroyTexture;
    decltype(&SDL_LockTexture) LockTexture;
    decltype(&SDL_UnlockTexture) UnlockTexture;
    decltype(&SDL_PollEvent) PollEvent;
    decltype(&SDL_WaitEventTimeout) WaitEventTimeout;
    decltype(&SDL_StartTextInput) StartTextInput;
    decltype(&SDL_GetPerformanceCounter) GetPerformanceCounter;
    decltype(&SDL_GetPerformanceFrequency) GetPerformanceFrequency;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&SDL_GetQueuedAudioSize) GetQueuedAudioSize;
    decltype(&SDL_QueueAudio) QueueAudio;
    decltype(&SDL_GetCurrentVideoDriver) GetCurrentVideoDriver;
    SDL_bool (*GetWindowWMInfo)(SDL_Window*, SDL_SysWMinfo*);
    decltype(&SDL_EventState) EventState;
    decltype(&SDL_LogSetOutputFunction) LogSetOutputFunction;
    decltype(&SDL_SetWindowTitle) SetWindowTitle;
    decltype(&SDL_SetWindowIcon) SetWindowIcon;
    decltype(&SDL_CreateRGBSurfaceWithFormatFrom) CreateRGBSurfaceWithFormatFrom;
    decltype(&SDL_FreeSurface) FreeSurface;
    decltype(&SDL_GetWindowDisplayIndex) GetWindowDisplayIndex;
    decltype(&SDL_GetDisplayBounds) GetDisplayBounds;
    decltype(&SDL_GetDisplayUsableBounds) GetDisplayUsableBounds;
    decltype(&SDL_GetWindowPosition) GetWindowPosition;
    decltype(&SDL_SetWindowPosition) SetWindowPosition;
    decltype(&SDL_GetWindowSize) GetWindowSize;
    decltype(&SDL_GetWindowSizeInPixels) GetWindowSizeInPixels;
    decltype(&SDL_SetWindowSize) SetWindowSize;
    decltype(&SDL_GetTicks64) GetTicks64;
    decltype(&SDL_GL_CreateContext) GL_CreateContext;
    decltype(&SDL_GL_DeleteContext) GL_DeleteContext;
    decltype(&SDL_GL_GetProcAddress) GL_GetProcAddress;
};

// The library, loaded on first use; nullptr (with the reason in error) when it cannot be.
const SdlLibrary* load_sdl(std::string& error);

// Whether SDL's video runs on an X server that cannot render directly (Xvfb, most remote X):
// there OpenGL is emulated on the processor at great cost, in time and memory, and SDL's plain
// software renderer is cheaper. Asked before the first window, which SDL would make for OpenGL.
bool x11_without_direct_rendering(const SdlLibrary& sdl);

}  // namespace zorblane
