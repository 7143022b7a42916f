// SPDX-License-Identifier: GPL-2.0-or-later
// The Wayland compositor's seat and connection, through libwayland-client's own functions.
#include "display/window/wayland_connection.h"

#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstring>

#include "display/window/sdl_library.h"

namespace zorblane {
namespace {

// libwayland-client's C interface, as far as it is used here.
struct Proxy;
using Connect = Proxy* (*)(const char*);
using Disconnect = void (*)(Proxy*);
using Roundtrip = int (*)(Proxy*);
using MarshalConstructor = Proxy* (*)(Proxy*, std::uint32_t, const void*, ...);
using AddListener = int (*)(Proxy*, void (**)(void), void*);
using GetError = int (*)(void*);

constexpr std::uint32_t get_registry_request = 1;  // wl_display.get_registry

// libwayland-client picks the handler by the event's number, so the members must stand in the
// order of wl_registry's events, global first.
struct RegistryListener {
    void (*global)(void*, Proxy*, std::uint32_t, const char*, std::uint32_t);
    void (*global_remove)(void*, Proxy*, std::uint32_t);
};

// Runs inside wayland_seat's roundtrip, once for each global the compositor announces. It only
// ever sets the flag, so neither the order of the globals nor a second seat matters.
void note_global(void* data, Proxy*, std::uint32_t, const char* interface, std::uint32_t) {
    if (std::strcmp(interface, "wl_seat") == 0) *static_cast<bool*>(data) = true;
}
// Does nothing but must exist: libwayland aborts when an event arrives for an empty listener
// entry.
void ignore_removal(void*, Proxy*, std::uint32_t) {}

void* client_library() {
    return dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

// Answers missing only after a completed roundtrip that announced no wl_seat. A library or symbol
// not found, a refused connection or a failed roundtrip all leave no_answer.
WaylandSeat wayland_seat(const std::string& display_name) {
    void* library = client_library();
    if (!library) return WaylandSeat::no_answer;
    const auto connect = reinterpret_cast<Connect>(dlsym(library, "wl_display_connect"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(library, "wl_display_disconnect"));
    const auto roundtrip = reinterpret_cast<Roundtrip>(dlsym(library, "wl_display_roundtrip"));
    const auto marshal =
        reinterpret_cast<MarshalConstructor>(dlsym(library, "wl_proxy_marshal_constructor"));
    const auto add_listener =
        reinterpret_cast<AddListener>(dlsym(library, "wl_proxy_add_listener"));
    const auto destroy = reinterpret_cast<Disconnect>(dlsym(library, "wl_proxy_destroy"));
    const void* registry_interface = dlsym(library, "wl_registry_interface");
    WaylandSeat seat = WaylandSeat::no_answer;
    if (connect && disconnect && roundtrip && marshal && add_listener && destroy &&
        registry_interface) {
        if (Proxy* display = connect(display_name.c_str())) {
            bool found = false;
            static const RegistryListener listener{note_global, ignore_removal};
            // The null holds the place of the new object's id, which libwayland fills in itself.
            Proxy* registry = marshal(display, get_registry_request, registry_interface, nullptr);
            if (registry &&
                add_listener(
                    registry,
                    reinterpret_cast<void (**)(void)>(const_cast<RegistryListener*>(&listener)),
                    &found) == 0 &&
                roundtrip(display) >= 0) {
                // The roundtrip returns once the compositor has handled the registry request, so
                // every global it had to announce has passed through note_global and found is
                // final.
                seat = found ? WaylandSeat::offered : WaylandSeat::missing;
            }
            // The registry belongs to the connection and goes before it; the library is closed
            // last, since these calls run its code.
            if (registry) destroy(registry);
            disconnect(display);
        }
    }
    dlclose(library);
    return seat;
}

std::unique_ptr<WaylandConnection> WaylandConnection::of_window(const SdlLibrary& sdl,
                                                                SDL_Window* window,
                                                                const std::string& display_name) {
    SDL_SysWMinfo info;
    // SDL reads the version to know which layout of the structure the caller was built with, so it
    // is filled in before the call.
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
    // Returning here destroys the half-filled connection; its destructor tests pending_ first,
    // still null, and so calls none of the absent functions.
    if (!c.get_error_ || !c.marshal_ || !c.add_listener_ || !c.destroy_ || !c.callback_interface_)
        return nullptr;
    // Both stay SDL's: they are borrowed here, and this object must go before the window does.
    c.display_ = info.info.wl.display;
    c.surface_ = info.info.wl.surface;
    c.display_name_ = display_name.empty() ? "wayland-0" : display_name;
    return connection;
}

WaylandConnection::~WaylandConnection() {
    // A callback left alive would later hand frame_done a pointer to this destroyed object.
    if (pending_ && !lost()) destroy_(pending_);
}

bool WaylandConnection::lost() const {
    return get_error_(display_) != 0;
}

void WaylandConnection::frame_done(void* data, void* callback, std::uint32_t) {
    auto* connection = static_cast<WaylandConnection*>(data);
    // A frame callback fires once, and its client-side proxy must still be freed by hand. Clearing
    // pending_ lets the next ask through and ends unseen().
    connection->destroy_(callback);
    if (connection->pending_ == callback) connection->pending_ = nullptr;
}

void WaylandConnection::ask_for_a_frame() {
    if (pending_ || lost()) return;
    constexpr std::uint32_t frame_request = 3;  // wl_surface.frame
    pending_ = marshal_(surface_, frame_request, callback_interface_, nullptr);
    if (!pending_) return;
    // Static because libwayland keeps the pointer to the table rather than a copy.
    static void (*const listener[])(void*, void*, std::uint32_t) = {frame_done};
    add_listener_(pending_,
                  reinterpret_cast<void (**)(void)>(
                      const_cast<void (**)(void*, void*, std::uint32_t)>(listener)),
                  this);
    // Not renewed while an ask is pending, so the time counts from the oldest unanswered one.
    asked_at_ = std::chrono::steady_clock::now();
}

bool WaylandConnection::unseen() const {
    using namespace std::chrono_literals;
    // With an ask at 0 ms, this is false at 200 ms and true at 251 ms, until frame_done clears
    // pending_. Before the first ask it is false.
    return pending_ && std::chrono::steady_clock::now() - asked_at_ > 250ms;
}

}  // namespace zorblane
