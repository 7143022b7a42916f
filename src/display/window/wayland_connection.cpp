// SPDX-License-Identifier: GPL-2.0-or-later
// The Wayland compositor's seat and connection, through libwayland-client's own functions.
#include "display/window/wayland_connection.h"

#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "display/window/library_messages.h"
#include "display/window/sdl_library.h"

namespace zorblane {
namespace {

// libwayland-client's C interface, as far as it is used here.
struct Proxy;
using Connect = Proxy* (*)(const char*);
using OfDisplay = int (*)(Proxy*);
using Disconnect = void (*)(Proxy*);
using MarshalConstructor = Proxy* (*)(Proxy*, std::uint32_t, const void*, ...);
using AddListener = int (*)(Proxy*, void (**)(void), void*);
using GetError = int (*)(void*);

// These are opcodes: each is the request's place in wl_display's protocol description, and marshal
// sends the number as it stands.
constexpr std::uint32_t sync_request = 0;          // wl_display.sync
constexpr std::uint32_t get_registry_request = 1;  // wl_display.get_registry

// Filled in by the listeners below through their data pointer. It has to outlive the proxies that
// carry that pointer, so wayland_compositor_answer destroys them before its Globals goes out of
// scope.
struct Globals {
    bool compositor = false, seat = false;
    bool done = false;  // the sync's answer, after every global
};

// libwayland picks the function by event number from what it takes for a plain array of pointers,
// so the members must keep the order and signatures of wl_registry's events.
struct RegistryListener {
    void (*global)(void*, Proxy*, std::uint32_t, const char*, std::uint32_t);
    void (*global_remove)(void*, Proxy*, std::uint32_t);
};

// The global's number and version go unused because nothing is bound; that the interface is
// announced is all that counts.
void note_global(void* data, Proxy*, std::uint32_t, const char* interface, std::uint32_t) {
    auto& globals = *static_cast<Globals*>(data);
    if (std::strcmp(interface, "wl_seat") == 0) globals.seat = true;
    if (std::strcmp(interface, "wl_compositor") == 0) globals.compositor = true;
}
// The slot needs a function although removals do not matter here: libwayland aborts the program
// when an event arrives for a null listener entry.
void ignore_removal(void*, Proxy*, std::uint32_t) {}
// Leaves the callback's proxy alone; wayland_compositor_answer destroys it once the wait is over,
// whether or not this ran.
void note_done(void* data, Proxy*, std::uint32_t) {
    static_cast<Globals*>(data)->done = true;
}

// The functions of one loaded library, usable only after resolve has returned true and only until
// that library is closed.
struct Client {
    Connect connect = nullptr;
    Disconnect disconnect = nullptr;
    MarshalConstructor marshal = nullptr;
    AddListener add_listener = nullptr;
    Disconnect destroy = nullptr;
    OfDisplay get_fd = nullptr, flush = nullptr, prepare_read = nullptr, read_events = nullptr,
              dispatch_pending = nullptr;
    Disconnect cancel_read = nullptr;
    const void* registry_interface = nullptr;
    const void* callback_interface = nullptr;

    // Stops at the first function that is not found, leaving the later ones null, so after false
    // no member may be called.
    bool resolve(void* library) {
        auto find = [library](const char* name, auto& function) {
            function =
                reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            return function != nullptr;
        };
        // These two are data, not functions: descriptions of the interfaces that marshal needs in
        // order to create a proxy of the right kind.
        registry_interface = dlsym(library, "wl_registry_interface");
        callback_interface = dlsym(library, "wl_callback_interface");
        return find("wl_display_connect", connect) && find("wl_display_disconnect", disconnect) &&
               find("wl_proxy_marshal_constructor", marshal) &&
               find("wl_proxy_add_listener", add_listener) && find("wl_proxy_destroy", destroy) &&
               find("wl_display_get_fd", get_fd) && find("wl_display_flush", flush) &&
               find("wl_display_prepare_read", prepare_read) &&
               find("wl_display_read_events", read_events) &&
               find("wl_display_dispatch_pending", dispatch_pending) &&
               find("wl_display_cancel_read", cancel_read) && registry_interface &&
               callback_interface;
    }
};

// libwayland keeps the listener's address rather than a copy, so the listener must be static or
// otherwise outlive the proxy. A result other than 0 means that the proxy has a listener already.
template <typename Listener>
int listen(const Client& client, Proxy* proxy, const Listener& listener, void* data) {
    return client.add_listener(
        proxy, reinterpret_cast<void (**)(void)>(const_cast<Listener*>(&listener)), data);
}

// wl_display_roundtrip with a deadline: the events read as they come, the display's socket
// polled for no longer than is left. failed on a connection that broke or lied (libwayland keeps
// the error), late at the deadline.
enum class Wait { answered, failed, late };

Wait await_done(const Client& client, Proxy* display, const Globals& globals,
                std::chrono::steady_clock::time_point deadline) {
    const int descriptor = client.get_fd(display);
    for (;;) {
        // Dispatching runs note_global and note_done, so it must come before the look at done.
        // Events already queued are handled this way even when the deadline has passed.
        if (client.dispatch_pending(display) < 0) return Wait::failed;
        if (globals.done) return Wait::answered;
        // A successful prepare_read must be paired with either read_events or cancel_read, which
        // is why each way out below cancels first. It refuses while events are queued, and the
        // next turn dispatches those.
        if (client.prepare_read(display) != 0) continue;  // events queued already
        // The requests sit in libwayland's buffer until flushed; without this the compositor would
        // never see the sync being waited for. EAGAIN only means that the socket is full for now.
        if (client.flush(display) < 0 && errno != EAGAIN) {
            client.cancel_read(display);
            return Wait::failed;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{descriptor, POLLIN, 0};
        // The cast drops the fraction, so one is added lest poll wake just before the deadline:
        // 10.7 ms left becomes 10 and polls for 11. With less than a whole millisecond left it
        // does not poll and the result is late.
        const int polled =
            left.count() > 0 ? poll(&ready, 1, static_cast<int>(left.count()) + 1) : 0;
        // A signal cut the wait short; the next turn works out the time left afresh, so signals do
        // not extend the deadline.
        if (polled < 0 && errno == EINTR) {
            client.cancel_read(display);
            continue;
        }
        if (polled <= 0) {
            client.cancel_read(display);
            return polled == 0 ? Wait::late : Wait::failed;
        }
        // A closed connection also makes poll return, and it is this read that then reports it.
        if (client.read_events(display) < 0) return Wait::failed;
    }
}

void* client_library() {
    return dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

ServerAnswer wayland_compositor_answer(const std::string& display_name,
                                       std::chrono::steady_clock::time_point deadline) {
    void* library = client_library();
    // Without the library, or with a function missing from it, the question cannot be put, and the
    // server is left as usable rather than ruled out.
    if (!library) return ServerAnswer::usable;
    Client client;
    ServerAnswer answer = ServerAnswer::usable;
    if (client.resolve(library)) {
        // libwayland names what it could not read on standard error.
        const StandardErrorSilenced quiet;
        if (Proxy* display = client.connect(display_name.c_str())) {
            Globals globals;
            static const RegistryListener registry_listener{note_global, ignore_removal};
            static void (*const done_listener[])(void*, Proxy*, std::uint32_t) = {note_done};
            // The last argument, nullptr, holds the place of the new object's id, which libwayland
            // fills in itself.
            Proxy* registry =
                client.marshal(display, get_registry_request, client.registry_interface, nullptr);
            // Sent after get_registry on purpose: the compositor handles requests in order, so by
            // the time this callback is done each global present has been announced. The listeners
            // may still be added afterwards, as no event is dispatched before await_done.
            Proxy* callback =
                registry ? client.marshal(display, sync_request, client.callback_interface, nullptr)
                         : nullptr;
            // Stands if a proxy could not be made or a listener not added, which then counts as
            // garbled.
            Wait wait = Wait::failed;
            if (callback && listen(client, registry, registry_listener, &globals) == 0 &&
                listen(client, callback, done_listener, &globals) == 0)
                wait = await_done(client, display, globals, deadline);
            // The order matters: the globals say something only once the wait was answered. A
            // compositor that announces wl_compositor but no wl_seat gets as far as no_seat; one
            // without wl_compositor is garbled whatever else it offers.
            if (wait == Wait::late) {
                answer = ServerAnswer::silent;
            } else if (wait == Wait::failed || !globals.compositor) {
                answer = ServerAnswer::garbled;
            } else if (!globals.seat) {
                answer = ServerAnswer::no_seat;
            }
            // Proxies belong to the display's connection and must go before it is disconnected.
            if (callback) client.destroy(callback);
            if (registry) client.destroy(registry);
            client.disconnect(display);
        } else {
            answer = ServerAnswer::absent;
        }
    }
    dlclose(library);
    return answer;
}

// Opens no connection: it borrows SDL's display and surface, so the object must not be used after
// SDL has destroyed the window. Null when the window is not on Wayland or a function cannot be
// found.
std::unique_ptr<WaylandConnection> WaylandConnection::of_window(const SdlLibrary& sdl,
                                                                SDL_Window* window,
                                                                const std::string& display_name) {
    SDL_SysWMinfo info;
    // SDL reads the version to learn which layout of the structure the caller has, and fails the
    // call if it is not set.
    SDL_VERSION(&info.version);
    if (!sdl.GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return nullptr;
    // SDL has the library loaded; the handle only finds it, and SDL's own keeps it.
    void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!library) return nullptr;
    std::unique_ptr<WaylandConnection> connection(new WaylandConnection);
    WaylandConnection& c = *connection;
    c.get_error_ = reinterpret_cast<int (*)(void*)>(dlsym(library, "wl_display_get_error"));
    c.marshal_ = reinterpret_cast<void* (*)(void*, std::uint32_t, const void*, ...)>(
        dlsym(library, "wl_proxy_marshal_constructor"));
    c.add_listener_ = reinterpret_cast<int (*)(void*, void (**)(void), void*)>(
        dlsym(library, "wl_proxy_add_listener"));
    c.destroy_ = reinterpret_cast<void (*)(void*)>(dlsym(library, "wl_proxy_destroy"));
    c.callback_interface_ = dlsym(library, "wl_callback_interface");
    dlclose(library);
    if (!c.get_error_ || !c.marshal_ || !c.add_listener_ || !c.destroy_ || !c.callback_interface_)
        return nullptr;
    c.display_ = info.info.wl.display;
    c.surface_ = info.info.wl.surface;
    c.display_name_ = display_name.empty() ? "wayland-0" : display_name;
    return connection;
}

WaylandConnection::~WaylandConnection() {
    // Destroying the unanswered callback keeps frame_done from being called later with a pointer
    // to this dead object. As lost reads the display, SDL's connection must still exist here if a
    // request is pending.
    if (pending_ && !lost()) destroy_(pending_);
}

bool WaylandConnection::lost() const {
    // An error on a wl_display is fatal and stays set, so once this is true it remains true.
    return get_error_(display_) != 0;
}

// Runs when the events of the surface's queue are dispatched, which nothing in this class does
// itself. Clearing pending_ ends unseen and lets ask_for_a_frame send a new request.
void WaylandConnection::frame_done(void* data, void* callback, std::uint32_t) {
    auto* connection = static_cast<WaylandConnection*>(data);
    connection->destroy_(callback);
    if (connection->pending_ == callback) connection->pending_ = nullptr;
}

void WaylandConnection::ask_for_a_frame() {
    // At most one request is outstanding, and asked_at_ stays at the time of the oldest unanswered
    // one; asking again would restart the clock that unseen reads.
    if (pending_ || lost()) return;
    constexpr std::uint32_t frame_request = 3;  // wl_surface.frame
    // The request is part of the surface's pending state and takes effect only with the next
    // commit, either the one that shows a picture or the one in keep_asking.
    pending_ = marshal_(surface_, frame_request, callback_interface_, nullptr);
    if (!pending_) return;
    static void (*const listener[])(void*, void*, std::uint32_t) = {frame_done};
    add_listener_(pending_,
                  reinterpret_cast<void (**)(void)>(
                      const_cast<void (**)(void*, void*, std::uint32_t)>(listener)),
                  this);
    asked_at_ = std::chrono::steady_clock::now();
}

void WaylandConnection::keep_asking() {
    using namespace std::chrono_literals;
    const auto now = std::chrono::steady_clock::now();
    // Commits from here are at least 300 ms apart, however often it is called.
    if (lost() || now - committed_at_ < 300ms) return;
    ask_for_a_frame();  // none while the first is still unanswered: unseen since then
    constexpr std::uint32_t commit_request = 6;  // wl_surface.commit
    // wl_surface.commit creates no object, hence the null interface and the unused result. With no
    // new buffer attached the picture stays as it is.
    marshal_(surface_, commit_request, nullptr);
    committed_at_ = now;
}

bool WaylandConnection::unseen() const {
    using namespace std::chrono_literals;
    // A request made at 0 ms and still unanswered gives false at 250 ms and true just after. With
    // none pending it is false, so a window that has not asked does not count as unseen.
    return pending_ && std::chrono::steady_clock::now() - asked_at_ > 250ms;
}

}  // namespace zorblane
