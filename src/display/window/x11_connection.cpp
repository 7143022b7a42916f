// SPDX-License-Identifier: GPL-2.0-or-later
// Xlib's error handlers for the window's connection.
#include "display/window/x11_connection.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <dlfcn.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "display/window/library_symbol.h"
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

// The few libxcb functions the server question and the count of windows take.
#define XCB_FUNCTIONS                        \
    XCB_FUNCTION(connect)                    \
    XCB_FUNCTION(disconnect)                 \
    XCB_FUNCTION(connection_has_error)       \
    XCB_FUNCTION(get_setup)                  \
    XCB_FUNCTION(setup_roots_iterator)       \
    XCB_FUNCTION(screen_next)                \
    XCB_FUNCTION(query_tree)                 \
    XCB_FUNCTION(query_tree_reply)           \
    XCB_FUNCTION(query_tree_children)        \
    XCB_FUNCTION(query_tree_children_length) \
    XCB_FUNCTION(get_property)               \
    XCB_FUNCTION(get_property_reply)         \
    XCB_FUNCTION(get_property_value)         \
    XCB_FUNCTION(get_property_value_length)  \
    XCB_FUNCTION(query_extension)            \
    XCB_FUNCTION(query_extension_reply)

struct Xcb {
#define XCB_FUNCTION(name) decltype(&xcb_##name) name = nullptr;
    XCB_FUNCTIONS
#undef XCB_FUNCTION
};

bool resolve_xcb(void* library, Xcb& x) {
    bool all = true;
#define XCB_FUNCTION(name) all = all && resolve(library, "xcb_" #name, x.name);
    XCB_FUNCTIONS
#undef XCB_FUNCTION
    return all;
}

// In the question's child: '1' once the server has answered the connection and a round trip,
// then 's' when it offers shared memory for images (MIT-SHM) and '-' when it does not. Through
// libxcb, as Xlib connects (the same forms of DISPLAY, the same authority), in two round trips
// where Xlib's start takes eight; a server that closes the connection gets no answer.
std::string x11_server_answer(const std::string& display_name) {
    void* library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    Xcb x;
    if (!library || !resolve_xcb(library, x)) return "";
    xcb_connection_t* connection = x.connect(display_name.c_str(), nullptr);
    if (!connection || x.connection_has_error(connection)) return "0";
    constexpr char shared_memory[] = "MIT-SHM";
    xcb_query_extension_reply_t* extension = x.query_extension_reply(
        connection, x.query_extension(connection, sizeof shared_memory - 1, shared_memory),
        nullptr);
    if (!extension) return "";
    const bool offered = extension->present != 0;
    std::free(extension);
    return offered ? "1s" : "1-";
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
    const ChildOutput got = child_->read_until(answer, deadline, 2);
    child_.reset();  // killed if it is still waiting
    if (answer.starts_with('1')) {
        if (answer.size() == 2)
            shared_memory_ = answer[1] == 's' ? SharedMemory::offered : SharedMemory::missing;
        return ServerAnswer::usable;
    }
    // A child that ended without '1' found no server, one that closed or lied, or no libxcb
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

bool resolve_xlib(void* library) {
    Xlib& x = xlib();
    return resolve(library, "XSetErrorHandler", x.SetErrorHandler) &&
           resolve(library, "XSetIOErrorHandler", x.SetIOErrorHandler) &&
           resolve(library, "XSetIOErrorExitHandler", x.SetIOErrorExitHandler) &&
           resolve(library, "XUnlockDisplay", x.UnlockDisplay) &&
           resolve(library, "XGetWindowAttributes", x.GetWindowAttributes) &&
           resolve(library, "XSelectInput", x.SelectInput) &&
           resolve(library, "XInternAtom", x.InternAtom) &&
           resolve(library, "XChangeProperty", x.ChangeProperty);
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

namespace {

// Windows titled so among these and their descendants to this depth, one level at a time: each
// level's titles (WM_NAME as a STRING, which is what XFetchName reads) and children are all asked
// before any answer is read, so the whole count takes a round trip a level however many windows
// there are. A titled window's own children are not looked into.
int count_titled(const Xcb& x, xcb_connection_t* connection, std::vector<xcb_window_t> windows,
                 std::string_view title, int depth) {
    int found = 0;
    for (; depth > 0 && !windows.empty(); --depth) {
        std::vector<xcb_get_property_cookie_t> names;
        names.reserve(windows.size());
        for (const xcb_window_t window : windows)
            names.push_back(x.get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                                           0, static_cast<std::uint32_t>(title.size() / 4 + 1)));
        std::vector<xcb_query_tree_cookie_t> trees;
        if (depth > 1) {
            trees.reserve(windows.size());
            for (const xcb_window_t window : windows)
                trees.push_back(x.query_tree(connection, window));
        }
        std::vector<xcb_window_t> next;
        for (std::size_t i = 0; i < windows.size(); ++i) {
            bool same = false;
            if (xcb_get_property_reply_t* name =
                    x.get_property_reply(connection, names[i], nullptr)) {
                const auto length = static_cast<std::size_t>(x.get_property_value_length(name));
                same = name->format == 8 && name->bytes_after == 0 &&
                       std::string_view(static_cast<const char*>(x.get_property_value(name)),
                                        length) == title;
                std::free(name);
            }
            found += same;
            if (depth == 1) continue;
            if (xcb_query_tree_reply_t* tree = x.query_tree_reply(connection, trees[i], nullptr)) {
                const xcb_window_t* first = x.query_tree_children(tree);
                if (!same)
                    next.insert(next.end(), first, first + x.query_tree_children_length(tree));
                std::free(tree);
            }
        }
        windows = std::move(next);
    }
    return found;
}

}  // namespace

int x11_windows_titled(const char* title) {
    // Xlib waits for each answer before it asks the next: with a round trip of tens of
    // milliseconds (ssh -X) and a hundred windows, seconds before the window opened. libxcb
    // lets every question of a level go out at once; it comes with libX11, which SDL's X11
    // video loads, and is loaded here when counting goes on beside SDL's start.
    void* library = dlopen("libxcb.so.1", RTLD_NOW);
    if (!library) return 0;
    int found = 0;
    Xcb x;
    if (resolve_xcb(library, x)) {
        int screen_number = 0;
        xcb_connection_t* connection = x.connect(nullptr, &screen_number);
        if (connection && !x.connection_has_error(connection)) {
            xcb_screen_iterator_t screen = x.setup_roots_iterator(x.get_setup(connection));
            for (int i = 0; i < screen_number && screen.rem > 0; ++i) x.screen_next(&screen);
            // The root's children, and a window manager puts each window in a frame of its own,
            // one or two levels further down. The root itself is never titled so.
            if (screen.rem > 0) found = count_titled(x, connection, {screen.data->root}, title, 4);
        }
        if (connection) x.disconnect(connection);
    }
    dlclose(library);
    return found;
}

}  // namespace zorblane
