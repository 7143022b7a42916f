// SPDX-License-Identifier: GPL-2.0-or-later
// Filling Xlib's atom cache of SDL's display as it opens.
#include "display/window/x11_atom_prefetch.h"

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zorblane {
namespace {

// Seen asked of the server by SDL 2.26 and this window, in that order: the video's start, the
// window manager's check, the work area, the window's properties, the frame marker.
constexpr std::array window_atoms{
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "WM_TAKE_FOCUS",
    "WM_NAME",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_FOCUSED",
    "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_SKIP_PAGER",
    "_NET_WM_ALLOWED_ACTIONS",
    "_NET_WM_ACTION_FULLSCREEN",
    "_NET_WM_NAME",
    "_NET_WM_ICON_NAME",
    "_NET_WM_ICON",
    "_NET_WM_PING",
    "_NET_WM_WINDOW_OPACITY",
    "_NET_WM_USER_TIME",
    "_NET_ACTIVE_WINDOW",
    "_NET_FRAME_EXTENTS",
    "_SDL_WAKEUP",
    "UTF8_STRING",
    "PRIMARY",
    "XdndEnter",
    "XdndPosition",
    "XdndStatus",
    "XdndTypeList",
    "XdndActionCopy",
    "XdndDrop",
    "XdndFinished",
    "XdndSelection",
    "XKLAVIER_STATE",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_WORKAREA",
    "WM_LOCALE_NAME",
    "_NET_WM_PID",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_BYPASS_COMPOSITOR",
    "STRING",
    "XdndAware",
    "WM_STATE",
    "_ZORBLANE_FRAME_MARKER",
};

std::atomic<bool> next_display_prefetched{false};

// The display opened beside the one armed, for the next call with the same name.
struct SecondDisplay {
    std::optional<std::string> name;  // none for XOpenDisplay(nullptr)
    std::future<void*> display;
};
std::mutex second_display_mutex;
std::optional<SecondDisplay> second_display;

std::optional<std::string> name_of(const char* name) {
    return name ? std::optional<std::string>(name) : std::nullopt;
}

// libX11 as SDL loaded it; null before that, and asked again then.
void* loaded_x11() {
    static std::atomic<void*> library{nullptr};
    if (!library) library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    return library;
}

}  // namespace

std::span<const char* const> window_atom_names() {
    return window_atoms;
}

bool prefetch_atoms(void* display, std::span<const char* const> names) {
    void* library = loaded_x11();
    if (!library || !display || names.empty()) return false;
    using InternAtoms = int (*)(void*, char**, int, int, unsigned long*);
    const auto intern_atoms = reinterpret_cast<InternAtoms>(dlsym(library, "XInternAtoms"));
    if (!intern_atoms) return false;
    // Xlib takes the names as writable, and writes none of them.
    std::vector<char*> writable;
    for (const char* name : names) writable.push_back(const_cast<char*>(name));
    std::vector<unsigned long> atoms(names.size());
    return intern_atoms(display, writable.data(), static_cast<int>(writable.size()), 0,
                        atoms.data()) != 0;
}

void prefetch_atoms_of_next_display() {
    next_display_prefetched = true;
}

void close_second_display() {
    std::optional<SecondDisplay> unclaimed;
    {
        const std::lock_guard lock(second_display_mutex);
        unclaimed.swap(second_display);
    }
    if (!unclaimed) return;
    void* display = unclaimed->display.get();
    void* library = loaded_x11();
    using CloseDisplay = int (*)(void*);
    const auto close_display =
        reinterpret_cast<CloseDisplay>(library ? dlsym(library, "XCloseDisplay") : nullptr);
    if (display && close_display) close_display(display);
}

}  // namespace zorblane

// Stands in front of libX11's for the whole process (the executable exports it), so that SDL's
// display is the one opened; with nothing armed it only passes the call on.
extern "C" __attribute__((visibility("default"))) void* XOpenDisplay(const char* name) {
    using OpenDisplay = void* (*)(const char*);
    // Whoever called this has libX11 loaded: it is what they were linked against.
    void* library = zorblane::loaded_x11();
    const auto open_display =
        reinterpret_cast<OpenDisplay>(library ? dlsym(library, "XOpenDisplay") : nullptr);
    if (!open_display) return nullptr;
    {
        const std::lock_guard lock(zorblane::second_display_mutex);
        if (zorblane::second_display && zorblane::second_display->name == zorblane::name_of(name)) {
            std::future<void*> second = std::move(zorblane::second_display->display);
            zorblane::second_display.reset();
            if (void* display = second.get()) return display;
            return open_display(name);
        }
    }
    if (!zorblane::next_display_prefetched.exchange(false)) return open_display(name);
    // SDL opens a second display of the same name at once, for its wakeups from other threads,
    // which costs as many round trips again (six: the set-up, BIG-REQUESTS, XKEYBOARD and the
    // resources) when opened after the first. Opened from two threads, Xlib must know it first;
    // SDL has said so already, and a second call changes nothing.
    using InitThreads = int (*)();
    const auto init_threads = reinterpret_cast<InitThreads>(dlsym(library, "XInitThreads"));
    if (init_threads && init_threads()) {
        const std::lock_guard lock(zorblane::second_display_mutex);
        zorblane::second_display = zorblane::SecondDisplay{
            zorblane::name_of(name),
            std::async(std::launch::async, [open_display, copy = zorblane::name_of(name)] {
                return open_display(copy ? copy->c_str() : nullptr);
            })};
    }
    void* display = open_display(name);
    if (display) zorblane::prefetch_atoms(display, zorblane::window_atom_names());
    return display;
}
