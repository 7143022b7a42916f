// SPDX-License-Identifier: GPL-2.0-or-later
// Asking the X server a window's resize steps through libX11, loaded in a copy of the process
// so that nothing it loads or leaves stays with the program.
#include "display/common/x11_window_steps.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>

#include "display/common/child_process.h"

namespace zorblane {
namespace {

// Xlib's handler for a broken connection would call exit(), running the program's handlers in
// the child; this one ends it at once, without an answer.
int quit_at_once(::Display*) {
    _exit(2);
}
int ignore_error(::Display*, XErrorEvent*) {
    return 0;
}

// The most windows walked up from the one named: a terminal's widgets nest a few deep.
constexpr int most_windows_walked = 8;

// In the child: "WIDTH HEIGHT", or nothing.
std::string steps_answer(const std::string& display_name, unsigned long window) {
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!library) return "";
    using OpenDisplay = ::Display* (*)(const char*);
    using GetHints = Status (*)(::Display*, Window, XSizeHints*, long*);
    using QueryTree = Status (*)(::Display*, Window, Window*, Window*, Window**, unsigned*);
    using Free = int (*)(void*);
    using SetIoErrorHandler = int (*(*)(int (*)(::Display*)))(::Display*);
    using SetErrorHandler = int (*(*)(int (*)(::Display*, XErrorEvent*)))(::Display*, XErrorEvent*);
    const auto open = reinterpret_cast<OpenDisplay>(dlsym(library, "XOpenDisplay"));
    const auto hints_of = reinterpret_cast<GetHints>(dlsym(library, "XGetWMNormalHints"));
    const auto tree_of = reinterpret_cast<QueryTree>(dlsym(library, "XQueryTree"));
    const auto free = reinterpret_cast<Free>(dlsym(library, "XFree"));
    const auto on_io_error =
        reinterpret_cast<SetIoErrorHandler>(dlsym(library, "XSetIOErrorHandler"));
    const auto on_error = reinterpret_cast<SetErrorHandler>(dlsym(library, "XSetErrorHandler"));
    if (!open || !hints_of || !tree_of || !free || !on_io_error || !on_error) return "";
    on_io_error(quit_at_once);
    on_error(ignore_error);
    ::Display* display = open(display_name.c_str());
    if (!display) return "";
    Window at = window;
    for (int walked = 0; walked < most_windows_walked && at != 0; ++walked) {
        XSizeHints hints{};
        long supplied = 0;
        if (hints_of(display, at, &hints, &supplied) && (hints.flags & PResizeInc) &&
            hints.width_inc > 0 && hints.height_inc > 0) {
            char text[32];
            std::snprintf(text, sizeof text, "%d %d", hints.width_inc, hints.height_inc);
            return text;
        }
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!tree_of(display, at, &root, &parent, &children, &count)) return "";
        if (children) free(children);
        if (parent == root) return "";
        at = parent;
    }
    return "";
}

}  // namespace

std::optional<unsigned long> window_number(const std::string& text) {
    const bool hexadecimal = text.starts_with("0x") || text.starts_with("0X");
    const char* first = text.data() + (hexadecimal ? 2 : 0);
    const char* last = text.data() + text.size();
    unsigned long number = 0;
    const auto [end, error] = std::from_chars(first, last, number, hexadecimal ? 16 : 10);
    if (first == last || error != std::errc() || end != last || number == 0) return std::nullopt;
    return number;
}

std::optional<WindowSteps> ask_window_steps(const std::string& display_name, unsigned long window,
                                            std::chrono::milliseconds limit) {
    if (display_name.empty()) return std::nullopt;
    const auto deadline = ChildProcess::Clock::now() + limit;
    std::string answer;
    try {
        ChildProcess child =
            ChildProcess::fork_answering([&] { return steps_answer(display_name, window); });
        child.read_until(answer, deadline, 64);
    } catch (const ChildStartError&) {
        return std::nullopt;
    }
    WindowSteps steps;
    if (std::sscanf(answer.c_str(), "%d %d", &steps.width, &steps.height) != 2 ||
        steps.width <= 0 || steps.height <= 0)
        return std::nullopt;
    return steps;
}

}  // namespace zorblane
