// SPDX-License-Identifier: GPL-2.0-or-later
// Buffers in shared memory for a Wayland surface, through libwayland-client's own functions.
#include "display/window/shared_memory_surface.h"

#include <dlfcn.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client-core.h>
#include <wayland-client-protocol.h>

#include <climits>
#include <cstring>

namespace zorblane {

// libwayland-client's functions and interfaces, as far as they are used here. Only the headers'
// declarations and request numbers are taken from it at build time; the library is the one SDL
// loads.
struct SharedMemorySurface::Library {
    void* handle = nullptr;
    decltype(&wl_display_create_queue) create_queue = nullptr;
    decltype(&wl_event_queue_destroy) destroy_queue = nullptr;
    decltype(&wl_proxy_create_wrapper) create_wrapper = nullptr;
    decltype(&wl_proxy_wrapper_destroy) destroy_wrapper = nullptr;
    decltype(&wl_proxy_set_queue) set_queue = nullptr;
    decltype(&wl_proxy_marshal) marshal = nullptr;
    decltype(&wl_proxy_marshal_constructor) marshal_constructor = nullptr;
    decltype(&wl_proxy_marshal_constructor_versioned) marshal_versioned = nullptr;
    decltype(&wl_proxy_add_listener) add_listener = nullptr;
    decltype(&wl_proxy_destroy) destroy = nullptr;
    decltype(&wl_proxy_get_version) get_version = nullptr;
    decltype(&wl_display_roundtrip_queue) roundtrip_queue = nullptr;
    decltype(&wl_display_dispatch_queue_pending) dispatch_queue_pending = nullptr;
    decltype(&wl_display_prepare_read_queue) prepare_read_queue = nullptr;
    decltype(&wl_display_read_events) read_events = nullptr;
    decltype(&wl_display_cancel_read) cancel_read = nullptr;
    decltype(&wl_display_flush) flush = nullptr;
    decltype(&wl_display_get_fd) get_fd = nullptr;
    decltype(&wl_display_get_error) get_error = nullptr;
    const wl_interface* registry_interface = nullptr;
    const wl_interface* shm_interface = nullptr;
    const wl_interface* pool_interface = nullptr;
    const wl_interface* buffer_interface = nullptr;

    template <typename Pointer>
    bool find(Pointer& pointer, const char* name) {
        pointer = reinterpret_cast<Pointer>(dlsym(handle, name));
        return pointer != nullptr;
    }
    bool load() {
        handle = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
        return handle && find(create_queue, "wl_display_create_queue") &&
               find(destroy_queue, "wl_event_queue_destroy") &&
               find(create_wrapper, "wl_proxy_create_wrapper") &&
               find(destroy_wrapper, "wl_proxy_wrapper_destroy") &&
               find(set_queue, "wl_proxy_set_queue") && find(marshal, "wl_proxy_marshal") &&
               find(marshal_constructor, "wl_proxy_marshal_constructor") &&
               find(marshal_versioned, "wl_proxy_marshal_constructor_versioned") &&
               find(add_listener, "wl_proxy_add_listener") && find(destroy, "wl_proxy_destroy") &&
               find(get_version, "wl_proxy_get_version") &&
               find(roundtrip_queue, "wl_display_roundtrip_queue") &&
               find(dispatch_queue_pending, "wl_display_dispatch_queue_pending") &&
               find(prepare_read_queue, "wl_display_prepare_read_queue") &&
               find(read_events, "wl_display_read_events") &&
               find(cancel_read, "wl_display_cancel_read") && find(flush, "wl_display_flush") &&
               find(get_fd, "wl_display_get_fd") && find(get_error, "wl_display_get_error") &&
               find(registry_interface, "wl_registry_interface") &&
               find(shm_interface, "wl_shm_interface") &&
               find(pool_interface, "wl_shm_pool_interface") &&
               find(buffer_interface, "wl_buffer_interface");
    }
    ~Library() {
        if (handle) dlclose(handle);
    }
};

namespace {

wl_proxy* proxy(void* pointer) {
    return static_cast<wl_proxy*>(pointer);
}
wl_display* display_of(void* pointer) {
    return static_cast<wl_display*>(pointer);
}

struct Found {
    const wl_interface* shm_interface;
    std::uint32_t shm_name = 0;
};

void note_global(void* data, wl_registry*, std::uint32_t name, const char* interface,
                 std::uint32_t) {
    auto* found = static_cast<Found*>(data);
    if (std::strcmp(interface, found->shm_interface->name) == 0) found->shm_name = name;
}
void ignore_removal(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registry_listener{note_global, ignore_removal};

}  // namespace

std::unique_ptr<SharedMemorySurface> SharedMemorySurface::of_surface(void* display, void* surface) {
    if (!display || !surface) return nullptr;
    std::unique_ptr<SharedMemorySurface> made(new SharedMemorySurface);
    made->library_ = std::make_unique<Library>();
    Library& wl = *made->library_;
    if (!wl.load() || wl.get_error(display_of(display)) != 0) return nullptr;
    made->display_ = display;
    made->surface_ = surface;
    // The registry and all that comes of it answer on this queue, which only this reads; SDL's
    // own queue, and its proxies, are left as they are.
    made->queue_ = wl.create_queue(display_of(display));
    if (!made->queue_) return nullptr;
    made->wrapper_ = wl.create_wrapper(display);
    if (!made->wrapper_) return nullptr;
    wl.set_queue(proxy(made->wrapper_), static_cast<wl_event_queue*>(made->queue_));
    made->registry_ = wl.marshal_constructor(proxy(made->wrapper_), WL_DISPLAY_GET_REGISTRY,
                                             wl.registry_interface, nullptr);
    if (!made->registry_) return nullptr;
    Found found{wl.shm_interface};
    wl.add_listener(
        proxy(made->registry_),
        reinterpret_cast<void (**)(void)>(const_cast<wl_registry_listener*>(&registry_listener)),
        &found);
    // Once, while the window opens: the compositor's globals.
    if (wl.roundtrip_queue(display_of(display), static_cast<wl_event_queue*>(made->queue_)) < 0 ||
        found.shm_name == 0)
        return nullptr;
    made->shm_ = wl.marshal_versioned(proxy(made->registry_), WL_REGISTRY_BIND, wl.shm_interface, 1,
                                      found.shm_name, wl.shm_interface->name, 1u, nullptr);
    if (!made->shm_) return nullptr;
    for (Buffer& buffer : made->buffers_) buffer.owner = made.get();
    return made;
}

SharedMemorySurface::~SharedMemorySurface() {
    if (!library_ || !library_->handle) return;
    Library& wl = *library_;
    for (Buffer& buffer : buffers_) drop(buffer);
    if (shm_) wl.destroy(proxy(shm_));
    if (registry_) wl.destroy(proxy(registry_));
    if (wrapper_) wl.destroy_wrapper(wrapper_);
    if (queue_) wl.destroy_queue(static_cast<wl_event_queue*>(queue_));
}

void SharedMemorySurface::released(void* data, void*) {
    static_cast<Buffer*>(data)->held = false;
}

// Reads what the compositor has sent without waiting for more, and answers this queue's part
// (its buffers' releases). Whatever it reads for SDL's queue waits there for SDL's next look.
void SharedMemorySurface::take_releases() {
    Library& wl = *library_;
    wl_display* display = display_of(display_);
    auto* queue = static_cast<wl_event_queue*>(queue_);
    while (wl.prepare_read_queue(display, queue) != 0) {
        if (wl.dispatch_queue_pending(display, queue) < 0) return;
    }
    wl.flush(display);
    pollfd descriptor{wl.get_fd(display), POLLIN, 0};
    if (poll(&descriptor, 1, 0) == 1 && (descriptor.revents & POLLIN)) {
        wl.read_events(display);
    } else {
        wl.cancel_read(display);
    }
    wl.dispatch_queue_pending(display, queue);
}

bool SharedMemorySurface::make(Buffer& buffer, int width, int height) {
    Library& wl = *library_;
    const int pitch = width * 4;
    const std::size_t bytes = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height);
    if (width <= 0 || height <= 0 || bytes > INT_MAX) return false;
    const int file = memfd_create("zorblane-window", MFD_CLOEXEC);
    if (file < 0) return false;
    void* memory = MAP_FAILED;
    if (ftruncate(file, static_cast<off_t>(bytes)) == 0)
        memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (memory == MAP_FAILED) {
        close(file);
        return false;
    }
    // The compositor maps the memory itself: the pool, and this process's descriptor, are done
    // with once the buffer is made (libwayland sends a copy of the descriptor).
    wl_proxy* pool = wl.marshal_constructor(proxy(shm_), WL_SHM_CREATE_POOL, wl.pool_interface,
                                            nullptr, file, static_cast<std::int32_t>(bytes));
    close(file);
    if (!pool) {
        munmap(memory, bytes);
        return false;
    }
    wl_proxy* made =
        wl.marshal_constructor(pool, WL_SHM_POOL_CREATE_BUFFER, wl.buffer_interface, nullptr, 0,
                               width, height, pitch, WL_SHM_FORMAT_XRGB8888);
    wl.marshal(pool, WL_SHM_POOL_DESTROY);
    wl.destroy(pool);
    if (!made) {
        munmap(memory, bytes);
        return false;
    }
    static void (*const listener[])(void*, void*) = {released};
    wl.add_listener(
        made, reinterpret_cast<void (**)(void)>(const_cast<void (**)(void*, void*)>(listener)),
        &buffer);
    buffer.proxy = made;
    buffer.memory = memory;
    buffer.bytes = bytes;
    buffer.width = width;
    buffer.height = height;
    buffer.held = false;
    buffer.shown = false;
    return true;
}

void SharedMemorySurface::drop(Buffer& buffer) {
    if (buffer.proxy) {
        // A buffer the compositor still holds is only let go of when the surface goes, or when
        // it was free to be replaced; the compositor keeps its own mapping either way.
        library_->marshal(proxy(buffer.proxy), WL_BUFFER_DESTROY);
        library_->destroy(proxy(buffer.proxy));
    }
    if (buffer.memory) munmap(buffer.memory, buffer.bytes);
    buffer.proxy = nullptr;
    buffer.memory = nullptr;
    buffer.bytes = 0;
    buffer.width = buffer.height = 0;
    buffer.held = false;
}

std::optional<SurfaceCanvas> SharedMemorySurface::canvas(int width, int height) {
    drawing_ = nullptr;
    if (library_->get_error(display_of(display_)) != 0) return std::nullopt;
    take_releases();
    Buffer* chosen = nullptr;
    // A free buffer of the size first, then a free one of another size (a resize), then room for
    // one more.
    for (Buffer& buffer : buffers_) {
        if (buffer.proxy && !buffer.held && buffer.width == width && buffer.height == height) {
            chosen = &buffer;
            break;
        }
    }
    for (Buffer& buffer : buffers_) {
        if (chosen) break;
        if (buffer.proxy && !buffer.held) chosen = &buffer;
    }
    for (Buffer& buffer : buffers_) {
        if (chosen) break;
        if (!buffer.proxy) chosen = &buffer;
    }
    if (!chosen) return std::nullopt;
    if (chosen->width != width || chosen->height != height || !chosen->proxy) {
        drop(*chosen);
        if (!make(*chosen, width, height)) return std::nullopt;
    }
    drawing_ = chosen;
    return SurfaceCanvas{static_cast<std::uint32_t*>(chosen->memory), width, height, width * 4,
                         !chosen->shown};
}

void SharedMemorySurface::show(const WindowRect& drawn) {
    if (!drawing_ || library_->get_error(display_of(display_)) != 0) return;
    Library& wl = *library_;
    Buffer& buffer = *drawing_;
    drawing_ = nullptr;
    wl_proxy* surface = proxy(surface_);
    wl.marshal(surface, WL_SURFACE_ATTACH, buffer.proxy, 0, 0);
    // What differs from the picture the compositor has: all of a buffer shown for the first
    // time, else the part drawn (the bars are the same black in every buffer).
    const WindowRect changed = buffer.shown ? drawn : WindowRect{0, 0, buffer.width, buffer.height};
    if (wl.get_version(surface) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
        wl.marshal(surface, WL_SURFACE_DAMAGE_BUFFER, changed.x, changed.y, changed.width,
                   changed.height);
    } else {
        // In the surface's own units, which a buffer scale would make differ: all of it.
        wl.marshal(surface, WL_SURFACE_DAMAGE, 0, 0, INT_MAX, INT_MAX);
    }
    wl.marshal(surface, WL_SURFACE_COMMIT);
    buffer.held = true;
    buffer.shown = true;
    wl.flush(display_of(display_));
}

}  // namespace zorblane
