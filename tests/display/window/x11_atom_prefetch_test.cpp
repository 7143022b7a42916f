// SPDX-License-Identifier: GPL-2.0-or-later
// The atoms put into Xlib's cache of a private Xvfb's display: afterwards XInternAtom finds each
// of them without a request to the server (Xlib's request count stays put) and with the atom the
// server gives a second connection, while a name not prefetched is still asked.
#include "display/window/x11_atom_prefetch.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "support/xvfb_session.h"

namespace zorblane {
namespace {

struct Xlib {
    Xlib() : library(dlopen("libX11.so.6", RTLD_NOW)) {
        if (!library) return;
        open = reinterpret_cast<decltype(open)>(dlsym(library, "XOpenDisplay"));
        close = reinterpret_cast<decltype(close)>(dlsym(library, "XCloseDisplay"));
        intern = reinterpret_cast<decltype(intern)>(dlsym(library, "XInternAtom"));
        next_request = reinterpret_cast<decltype(next_request)>(dlsym(library, "XNextRequest"));
    }
    ~Xlib() {
        if (library) dlclose(library);
    }
    void* library;
    void* (*open)(const char*) = nullptr;
    int (*close)(void*) = nullptr;
    unsigned long (*intern)(void*, const char*, int) = nullptr;
    unsigned long (*next_request)(void*) = nullptr;
};

TEST(X11AtomPrefetch, LeavesEveryWindowAtomAnsweredFromTheCacheAndOthersAskedOfTheServer) {
    testing::XvfbSession x(320, 200);
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const Xlib xlib;
    ASSERT_TRUE(xlib.library && xlib.open && xlib.close && xlib.intern && xlib.next_request);
    void* display = xlib.open(x.display().c_str());
    void* other = xlib.open(x.display().c_str());
    ASSERT_TRUE(display && other);

    EXPECT_TRUE(prefetch_atoms(display, window_atom_names()));
    for (const char* name : window_atom_names()) {
        SCOPED_TRACE(name);
        const unsigned long before = xlib.next_request(display);
        const unsigned long atom = xlib.intern(display, name, 0);
        EXPECT_EQ(xlib.next_request(display), before) << "asked the server";
        EXPECT_EQ(atom, xlib.intern(other, name, 1));
        EXPECT_NE(atom, 0u);
    }
    const unsigned long before = xlib.next_request(display);
    xlib.intern(display, "_ZORBLANE_NOT_PREFETCHED", 0);
    EXPECT_EQ(xlib.next_request(display), before + 1);

    EXPECT_FALSE(prefetch_atoms(nullptr, window_atom_names()));
    xlib.close(other);
    xlib.close(display);
}

}  // namespace
}  // namespace zorblane
