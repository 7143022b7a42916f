// Loading SDL2 on demand.
#include "display/window/sdl_library.h"

#include <dlfcn.h>

namespace zorblane {
namespace {

template <typename Function>
bool resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

}  // namespace

const SdlLibrary* load_sdl(std::string& error) {
    static SdlLibrary library;
    static std::string failure;
    static const bool loaded = [] {
        void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            failure = dlerror();
            return false;
        }
        SdlLibrary& l = library;
        const bool all =
            resolve(handle, "SDL_SetHint", l.SetHint) &&
            resolve(handle, "SDL_InitSubSystem", l.InitSubSystem) &&
            resolve(handle, "SDL_QuitSubSystem", l.QuitSubSystem) &&
            resolve(handle, "SDL_GetError", l.GetError) &&
            resolve(handle, "SDL_GetDesktopDisplayMode", l.GetDesktopDisplayMode) &&
            resolve(handle, "SDL_GetWindowDisplayMode", l.GetWindowDisplayMode) &&
            resolve(handle, "SDL_CreateWindow", l.CreateWindow) &&
            resolve(handle, "SDL_DestroyWindow", l.DestroyWindow) &&
            resolve(handle, "SDL_GetWindowFlags", l.GetWindowFlags) &&
            resolve(handle, "SDL_SetWindowFullscreen", l.SetWindowFullscreen) &&
            resolve(handle, "SDL_CreateRenderer", l.CreateRenderer) &&
            resolve(handle, "SDL_DestroyRenderer", l.DestroyRenderer) &&
            resolve(handle, "SDL_GetRendererOutputSize", l.GetRendererOutputSize) &&
            resolve(handle, "SDL_SetRenderDrawColor", l.SetRenderDrawColor) &&
            resolve(handle, "SDL_RenderClear", l.RenderClear) &&
            resolve(handle, "SDL_RenderCopy", l.RenderCopy) &&
            resolve(handle, "SDL_SetRenderTarget", l.SetRenderTarget) &&
            resolve(handle, "SDL_RenderPresent", l.RenderPresent) &&
            resolve(handle, "SDL_CreateTexture", l.CreateTexture) &&
            resolve(handle, "SDL_DestroyTexture", l.DestroyTexture) &&
            resolve(handle, "SDL_SetTextureScaleMode", l.SetTextureScaleMode) &&
            resolve(handle, "SDL_LockTexture", l.LockTexture) &&
            resolve(handle, "SDL_UnlockTexture", l.UnlockTexture) &&
            resolve(handle, "SDL_PollEvent", l.PollEvent) &&
            resolve(handle, "SDL_StartTextInput", l.StartTextInput) &&
            resolve(handle, "SDL_GetPerformanceCounter", l.GetPerformanceCounter) &&
            resolve(handle, "SDL_GetPerformanceFrequency", l.GetPerformanceFrequency) &&
            resolve(handle, "SDL_OpenAudioDevice", l.OpenAudioDevice) &&
            resolve(handle, "SDL_CloseAudioDevice", l.CloseAudioDevice) &&
            resolve(handle, "SDL_PauseAudioDevice", l.PauseAudioDevice) &&
            resolve(handle, "SDL_GetQueuedAudioSize", l.GetQueuedAudioSize) &&
            resolve(handle, "SDL_QueueAudio", l.QueueAudio);
        if (!all) failure = "libSDL2-2.0.so.0 lacks a function this program needs";
        return all;
    }();
    if (!loaded) {
        error = failure;
        return nullptr;
    }
    return &library;
}

}  // namespace zorblane
