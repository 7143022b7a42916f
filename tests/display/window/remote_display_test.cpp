// SPDX-License-Identifier: GPL-2.0-or-later
// The rule for a remote X server as a table: the forms DISPLAY takes on a desktop, under ssh -X
// and with Xlib's protocol prefixes, each with and without shared memory on the server.
#include "display/window/remote_display.h"

#include <gtest/gtest.h>

namespace zorblane {
namespace {

struct ReachCase {
    const char* display;
    SharedMemory shared_memory;
    DisplayReach reach;
};

TEST(X11DisplayReach, IsRemoteForANamedHostOrAServerWithoutSharedMemory) {
    const ReachCase cases[] = {
        {":0", SharedMemory::offered, DisplayReach::local},
        {":1.0", SharedMemory::unknown, DisplayReach::local},
        {"unix:0", SharedMemory::offered, DisplayReach::local},
        {"unix/:7", SharedMemory::offered, DisplayReach::local},
        {"/tmp/launch-abc/org.xquartz:0", SharedMemory::unknown, DisplayReach::local},
        // ssh -X's own form, and a host by name or address: TCP, even to this machine.
        {"localhost:10.0", SharedMemory::offered, DisplayReach::remote},
        {"localhost:10.0", SharedMemory::unknown, DisplayReach::remote},
        {"127.0.0.1:3", SharedMemory::offered, DisplayReach::remote},
        {"workstation.example:0", SharedMemory::unknown, DisplayReach::remote},
        {"[::1]:0", SharedMemory::unknown, DisplayReach::remote},
        {"tcp/localhost:0", SharedMemory::unknown, DisplayReach::remote},
        {"inet6/::1:0", SharedMemory::unknown, DisplayReach::remote},
        {"vax::0", SharedMemory::unknown, DisplayReach::remote},
        // A local name whose server offers no shared memory draws over the socket all the same.
        {":0", SharedMemory::missing, DisplayReach::remote},
        {"unix:0", SharedMemory::missing, DisplayReach::remote},
    };
    for (const ReachCase& test : cases) {
        SCOPED_TRACE(std::string(test.display) + " with shared memory " +
                     std::to_string(static_cast<int>(test.shared_memory)));
        EXPECT_EQ(x11_display_reach(test.display, test.shared_memory), test.reach);
    }
}

}  // namespace
}  // namespace zorblane
