// SPDX-License-Identifier: GPL-2.0-or-later
// Silencing the libraries under SDL.
#include "display/window/library_messages.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "display/window/sdl_library.h"

namespace zorblane {
namespace {

void ignore_alsa(const char*, int, const char*, int, const char*, ...) {}

void ignore_sdl_log(void*, int, SDL_LogPriority, const char*) {}

}  // namespace

StandardErrorSilenced::StandardErrorSilenced() {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    std::fflush(stderr);
    saved_ = fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (saved_ >= 0) dup2(null, 2);
    close(null);
}

StandardErrorSilenced::~StandardErrorSilenced() {
    if (saved_ < 0) return;
    dup2(saved_, 2);
    close(saved_);
}

void silence_library_messages(const SdlLibrary& sdl) {
    sdl.LogSetOutputFunction(ignore_sdl_log, nullptr);
    // SDL opens ALSA by this same name when its audio starts, and so shares this handle and the
    // handler set on it. Kept open for the life of the process.
    static void* const alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (const auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(ignore_alsa);
}

}  // namespace zorblane
