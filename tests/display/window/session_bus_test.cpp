// SPDX-License-Identifier: GPL-2.0-or-later
// When libdbus would launch a session bus, and the variable that stops it set and given back:
// a runtime folder of the test's own, with a real socket, a plain file or nothing at "bus".
#include "display/window/session_bus.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/scoped_variables.h"

namespace zorblane {
namespace {

namespace fs = std::filesystem;

// Checks the search for a session bus twice: first as a function given an address and a runtime
// folder, then through an object that changes the process's environment for as long as it lives.
// Both tests build their folders under the test output directory. Each folder is emptied before
// use, because bind fails on a path that already exists and a leftover "bus" would spoil the case
// that needs nothing there.
fs::path runtime_folder(const std::string& name) {
    const fs::path folder = fs::path(ZORBLANE_TEST_OUTPUT) / "session_bus" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A socket bound at path, as the user's bus is.
int bound_socket(const fs::path& path) {
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies at most one byte less than the array holds; the zeroed struct supplies the
    // terminator. A longer path would be cut short, and the socket would then not be at the path
    // the test looks up.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // Binding alone creates the socket file, so no listen call is needed for the lookup to find
    // it.
    EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return listener;
}

TEST(SessionBus, IsAtHandWhenNamedOrWhereTheUsersBusSocketIs) {
    const fs::path with_socket = runtime_folder("socket");
    const int listener = bound_socket(with_socket / "bus");
    const fs::path with_file = runtime_folder("file");
    std::ofstream(with_file / "bus") << "not a socket";
    const fs::path empty = runtime_folder("empty");

    EXPECT_TRUE(session_bus_at_hand("unix:path=/run/user/1000/bus", ""));
    EXPECT_TRUE(session_bus_at_hand("", with_socket.string()));
    // Something named "bus" is not enough: a plain file there counts as no bus.
    EXPECT_FALSE(session_bus_at_hand("", with_file.string()));
    EXPECT_FALSE(session_bus_at_hand("", empty.string()));
    EXPECT_FALSE(session_bus_at_hand("", ""));
    close(listener);
}

TEST(SessionBus, IsPointedAtARefusingAddressOnlyWithoutABusAndGivenBackAfterwards) {
    const fs::path empty = runtime_folder("none");
    const struct {
        const char* earlier;  // DBUS_SESSION_BUS_ADDRESS before; nullptr for unset
        const char* while_held;
    } cases[] = {
        {nullptr, "unix:path=/dev/null"},
        {"", "unix:path=/dev/null"},
        {"unix:path=/somewhere/bus", "unix:path=/somewhere/bus"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.earlier ? test.earlier : "unset");
        // The runtime folder is an empty one, so a bus running for the person who starts the tests
        // cannot change the result.
        testing::ScopedVariables variables(
            {{"DBUS_SESSION_BUS_ADDRESS", ""}, {"XDG_RUNTIME_DIR", empty.string()}});
        if (test.earlier) {
            setenv("DBUS_SESSION_BUS_ADDRESS", test.earlier, 1);
        } else {
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
        {
            // The inner braces end this object's life before the variable is read again below.
            const NoSessionBusLaunched held;
            const char* now = std::getenv("DBUS_SESSION_BUS_ADDRESS");
            ASSERT_NE(now, nullptr);
            EXPECT_STREQ(now, test.while_held);
        }
        const char* after = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (test.earlier) {
            ASSERT_NE(after, nullptr);
            EXPECT_STREQ(after, test.earlier);
        } else {
            // A variable that was unset must be unset again, not left empty; the row with ""
            // checks the opposite.
            EXPECT_EQ(after, nullptr);
        }
    }
}

}  // namespace
}  // namespace zorblane
