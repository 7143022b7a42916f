// SPDX-License-Identifier: GPL-2.0-or-later
// The atoms put into Xlib's cache of a private Xvfb's display: afterwards XInternAtom finds each
// of them without a request to the server (Xlib's request count stays put) and with the atom the
// server gives a second connection, while a name not prefetched is still asked. The display
// opened beside an armed one goes to the next open of that name, through the XOpenDisplay in
// front of libX11's, and is closed when nobody asks.
#include "display/window/x11_atom_prefetch.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "support/xvfb_session.h"

// The one in front of libX11's, linked into this test as into the program.
extern "C" void* XOpenDisplay(const char* name);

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

TEST(X11AtomPrefetch, HandsTheDisplayOpenedBesideTheArmedOneToTheNextOpenOfItsName) {
    testing::XvfbSession x(320, 200);
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const Xlib xlib;
    ASSERT_TRUE(xlib.library && xlib.close && xlib.intern);
    prefetch_atoms_of_next_display();
    void* first = XOpenDisplay(x.display().c_str());
    void* second = XOpenDisplay(x.display().c_str());
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    // Each is a connection of its own that the server answers.
    EXPECT_NE(xlib.intern(second, "_ZORBLANE_SECOND", 0), 0u);
    EXPECT_EQ(xlib.intern(first, "_ZORBLANE_SECOND", 1),
              xlib.intern(second, "_ZORBLANE_SECOND", 1));

    // Unasked for, it is closed; later opens are plain ones.
    prefetch_atoms_of_next_display();
    void* third = XOpenDisplay(x.display().c_str());
    ASSERT_TRUE(third);
    close_second_display();
    void* fourth = XOpenDisplay(x.display().c_str());
    ASSERT_TRUE(fourth);
    EXPECT_NE(xlib.intern(fourth, "_ZORBLANE_SECOND", 1), 0u);
    close_second_display();  // nothing left to close
    for (void* display : {first, second, third, fourth}) xlib.close(display);
}

}  // namespace
}  // namespace zorblane
