// SDL2, loaded when a window is first opened rather than when the program starts: SDL brings in
// some fifty libraries (X11, Wayland, PulseAudio, ALSA and theirs), which would cost every run in
// a terminal or headless both start-up time and memory. The functions the window display uses
// are looked up once and called through this table.
#pragma once

#include <SDL2/SDL.h>

#include <string>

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
    decltype(&SDL_StartTextInput) StartTextInput;
    decltype(&SDL_GetPerformanceCounter) GetPerformanceCounter;
    decltype(&SDL_GetPerformanceFrequency) GetPerformanceFrequency;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&SDL_GetQueuedAudioSize) GetQueuedAudioSize;
    decltype(&SDL_QueueAudio) QueueAudio;
    decltype(&SDL_GetCurrentVideoDriver) GetCurrentVideoDriver;
};

// The library, loaded on first use; nullptr (with the reason in error) when it cannot be.
const SdlLibrary* load_sdl(std::string& error);

// Whether SDL's video runs on an X server that cannot render directly (Xvfb, most remote X):
// there OpenGL is emulated on the processor at great cost, in time and memory, and SDL's plain
// software renderer is cheaper. Asked before the first window, which SDL would make for OpenGL.
bool x11_without_direct_rendering(const SdlLibrary& sdl);

}  // namespace zorblane
