// SPDX-License-Identifier: GPL-2.0-or-later
// Xlib's error handlers for the window's connection.
#include "display/window/x11_connection.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "display/window/sdl_library.h"

namespace zorblane {
namespace {

// Xlib calls its handlers with no context of ours: what they note lives here, for the one
// connection watched.
std::atomic<unsigned long> watched_window{0};
std::atomic<bool> window_gone{false};
std::atomic<bool> connection_lost{false};

int note_error(::Display*, XErrorEvent* error) {
    // Requests SDL still makes for a window destroyed under it fail this way; every other error
    // is one SDL's requests survive, as they would under a forgiving handler.
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
        error->resourceid == watched_window.load())
        window_gone = true;
    return 0;
}

int note_lost_connection(::Display*) {
    connection_lost = true;
    return 0;
}

int quit_at_once(::Display*) {
    _exit(2);
}
int ignore_error(::Display*, XErrorEvent*) {
    return 0;
}

// In the question's child: '1' once the server has answered the connection and a round trip.
// Xlib's handler for a broken connection would call exit(), running the program's handlers in
// the child; this one ends it at once, without an answer.
std::string x11_server_answer(const std::string& display_name) {
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!library) return "";
    using OpenDisplay = ::Display* (*)(const char*);
    using Sync = int (*)(::Display*, Bool);
    using SetIoErrorHandler = int (*(*)(int (*)(::Display*)))(::Display*);
    using SetErrorHandler = int (*(*)(int (*)(::Display*, XErrorEvent*)))(::Display*, XErrorEvent*);
    const auto open = reinterpret_cast<OpenDisplay>(dlsym(library, "XOpenDisplay"));
    const auto sync = reinterpret_cast<Sync>(dlsym(library, "XSync"));
    const auto on_io_error =
        reinterpret_cast<SetIoErrorHandler>(dlsym(library, "XSetIOErrorHandler"));
    const auto on_error = reinterpret_cast<SetErrorHandler>(dlsym(library, "XSetErrorHandler"));
    if (!open || !sync || !on_io_error || !on_error) return "";
    on_io_error(quit_at_once);
    on_error(ignore_error);
    ::Display* display = open(display_name.c_str());
    if (!display) return "0";
    sync(display, False);
    return "1";
}

}  // namespace

X11ServerQuestion::X11ServerQuestion(const std::string& display_name) {
    try {
        child_.emplace(ChildProcess::fork_answering(
            [&display_name] { return x11_server_answer(display_name); }));
    } catch (const ChildStartError&) {
        // Asked nothing: SDL's own connection says what it finds.
    }
}

ServerAnswer X11ServerQuestion::answer(ChildProcess::Clock::time_point deadline) {
    if (!child_) return ServerAnswer::usable;
    std::string answer;
    const ChildOutput got = child_->read_until(answer, deadline, 1);
    child_.reset();  // killed if it is still waiting
    if (answer == "1") return ServerAnswer::usable;
    // A child that ended without '1' found no server, one that closed or lied, or no libX11
    // (which SDL's X11 video cannot start without either).
    return got == ChildOutput::incomplete ? ServerAnswer::silent : ServerAnswer::absent;
}

namespace {

struct Xlib {
    using ErrorHandler = int (*)(::Display*, XErrorEvent*);
    using IoErrorHandler = int (*)(::Display*);
    using IoErrorExitHandler = void (*)(::Display*, void*);
    ErrorHandler (*SetErrorHandler)(ErrorHandler) = nullptr;
    IoErrorHandler (*SetIOErrorHandler)(IoErrorHandler) = nullptr;
    // libX11 1.7 and later: without it a handler that returns still ends in exit(1).
    void (*SetIOErrorExitHandler)(::Display*, IoErrorExitHandler, void*) = nullptr;
    int (*UnlockDisplay)(::Display*) = nullptr;
    Status (*GetWindowAttributes)(::Display*, Window, XWindowAttributes*) = nullptr;
    int (*SelectInput)(::Display*, Window, long) = nullptr;
    ::Display* (*OpenDisplay)(const char*) = nullptr;
    int (*CloseDisplay)(::Display*) = nullptr;
    Status (*QueryTree)(::Display*, Window, Window*, Window*, Window**, unsigned*) = nullptr;
    Status (*FetchName)(::Display*, Window, char**) = nullptr;
    int (*Free)(void*) = nullptr;
    Atom (*InternAtom)(::Display*, const char*, Bool) = nullptr;
    int (*ChangeProperty)(::Display*, Window, Atom, Atom, int, int, const unsigned char*,
                          int) = nullptr;
};

Xlib& xlib() {
    static Xlib functions;
    return functions;
}

void carry_on_after_loss(::Display* display, void*) {
    // Xlib takes the display's user lock before it calls the handlers; from here on every call
    // on the connection returns at once.
    xlib().UnlockDisplay(display);
}

template <typename Function>
bool resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

bool resolve_xlib(void* library) {
    Xlib& x = xlib();
    return resolve(library, "XSetErrorHandler", x.SetErrorHandler) &&
           resolve(library, "XSetIOErrorHandler", x.SetIOErrorHandler) &&
           resolve(library, "XSetIOErrorExitHandler", x.SetIOErrorExitHandler) &&
           resolve(library, "XUnlockDisplay", x.UnlockDisplay) &&
           resolve(library, "XGetWindowAttributes", x.GetWindowAttributes) &&
           resolve(library, "XSelectInput", x.SelectInput) &&
           resolve(library, "XOpenDisplay", x.OpenDisplay) &&
           resolve(library, "XCloseDisplay", x.CloseDisplay) &&
           resolve(library, "XQueryTree", x.QueryTree) &&
           resolve(library, "XFetchName", x.FetchName) && resolve(library, "XFree", x.Free) &&
           resolve(library, "XInternAtom", x.InternAtom) &&
           resolve(library, "XChangeProperty", x.ChangeProperty);
}

bool titled(::Display* display, Window window, const char* title) {
    char* name = nullptr;
    const bool same =
        xlib().FetchName(display, window, &name) && name && std::strcmp(name, title) == 0;
    if (name) xlib().Free(name);
    return same;
}

// Windows with the title among the children of this one, and among theirs to this depth.
int count_titled(::Display* display, Window parent, const char* title, int depth) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned number = 0;
    if (!xlib().QueryTree(display, parent, &root, &up, &children, &number)) return 0;
    int found = 0;
    for (unsigned i = 0; i < number; ++i) {
        if (titled(display, children[i], title)) {
            ++found;
        } else if (depth > 1) {
            found += count_titled(display, children[i], title, depth - 1);
        }
    }
    if (children) xlib().Free(children);
    return found;
}

}  // namespace

std::unique_ptr<X11Connection> X11Connection::of_window(const SdlLibrary& sdl, SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl.GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!library) return nullptr;
    Xlib& x = xlib();
    const bool all = resolve_xlib(library);
    // The handle only pins what SDL loaded; SDL unloads it when its video ends.
    dlclose(library);
    if (!all) return nullptr;

    std::unique_ptr<X11Connection> connection(new X11Connection);
    connection->display_ = info.info.x11.display;
    connection->window_ = info.info.x11.window;
    connection->display_name_ = DisplayString(info.info.x11.display);
    watched_window = info.info.x11.window;
    window_gone = false;
    connection_lost = false;
    x.SetErrorHandler(note_error);
    x.SetIOErrorHandler(note_lost_connection);
    x.SetIOErrorExitHandler(info.info.x11.display, carry_on_after_loss, nullptr);
    connection->wm_state_ = x.InternAtom(info.info.x11.display, "WM_STATE", False);
    connection->net_wm_state_ = x.InternAtom(info.info.x11.display, "_NET_WM_STATE", False);
    // DestroyNotify and VisibilityNotify reach the program only as raw events. SDL selects no
    // visibility events itself: they are added to what it selects.
    sdl.EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    XWindowAttributes attributes{};
    if (x.GetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
        x.SelectInput(info.info.x11.display, info.info.x11.window,
                      attributes.your_event_mask | VisibilityChangeMask);
    return connection;
}

X11Connection::~X11Connection() {
    // SDL closes the connection after this; a loss noticed then must still not end the process.
    watched_window = 0;
}

bool X11Connection::window_destroyed() const {
    return window_gone;
}

bool X11Connection::lost() const {
    return connection_lost;
}

bool X11Connection::window_manager_running() const {
    if (lost()) return false;
    auto* display = static_cast<::Display*>(display_);
    XWindowAttributes attributes{};
    if (!xlib().GetWindowAttributes(display, DefaultRootWindow(display), &attributes)) return false;
    return (attributes.all_event_masks & SubstructureRedirectMask) != 0;
}

void X11Connection::set_icons(const std::vector<IndexedImage>& icons) {
    if (icons.empty() || lost()) return;
    // Format 32 properties are longs in Xlib, whatever their size on the wire.
    std::vector<long> values;
    for (const IndexedImage& icon : icons) {
        values.push_back(icon.width);
        values.push_back(icon.height);
        for (const std::uint8_t pixel : icon.pixels) {
            const Rgb8 colour = icon.palette[pixel];
            values.push_back(static_cast<long>(0xff000000ul | std::uint32_t{colour.red} << 16 |
                                               std::uint32_t{colour.green} << 8 | colour.blue));
        }
    }
    auto* display = static_cast<::Display*>(display_);
    xlib().ChangeProperty(display, window_, xlib().InternAtom(display, "_NET_WM_ICON", False),
                          XA_CARDINAL, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(values.data()),
                          static_cast<int>(values.size()));
}

bool X11Connection::unseen(std::chrono::steady_clock::time_point now) {
    if (lost() || window_destroyed()) return false;
    if (viewable_checks_.due(now)) {
        XWindowAttributes attributes{};
        const bool answered =
            xlib().GetWindowAttributes(static_cast<::Display*>(display_), window_, &attributes);
        viewable_checks_.answered(now, !answered || attributes.map_state == IsViewable
                                           ? Viewability::viewable
                                           : Viewability::unviewable);
    }
    return fully_covered_ || viewable_checks_.viewability() == Viewability::unviewable;
}

void X11Connection::notice(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11) return;
    const XEvent& x_event = event.syswm.msg->msg.x11.event;
    if (x_event.type == DestroyNotify && x_event.xdestroywindow.window == window_)
        window_gone = true;
    if (x_event.xany.window != window_) return;
    switch (x_event.type) {
        case VisibilityNotify:
            fully_covered_ = x_event.xvisibility.state == VisibilityFullyObscured;
            viewable_checks_.seen_viewable();
            break;
        case PropertyNotify:
            // i3 sets WM_STATE to withdrawn as it hides a window on another workspace, and back
            // to normal as it shows it again.
            if (x_event.xproperty.atom == wm_state_ || x_event.xproperty.atom == net_wm_state_)
                viewable_checks_.may_have_changed();
            break;
        case MapNotify:
        case UnmapNotify:
        case ReparentNotify:
            viewable_checks_.may_have_changed();
            break;
        default:
            break;
    }
}

int x11_windows_titled(const char* title) {
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!library) return 0;
    int found = 0;
    if (resolve_xlib(library)) {
        if (::Display* display = xlib().OpenDisplay(nullptr)) {
            // A window manager puts each window in a frame of its own, one or two levels down.
            found = count_titled(display, DefaultRootWindow(display), title, 3);
            xlib().CloseDisplay(display);
        }
    }
    dlclose(library);
    return found;
}

}  // namespace zorblane
