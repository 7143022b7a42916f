// SPDX-License-Identifier: GPL-2.0-or-later
// Keeping libdbus from launching a session bus for SDL.
#include "display/window/session_bus.h"

#include <sys/stat.h>

#include <cstdlib>

namespace zorblane {
namespace {

constexpr const char* variable = "DBUS_SESSION_BUS_ADDRESS";
// Not a socket: connecting to it is refused at once, with no process started.
constexpr const char* refusing_address = "unix:path=/dev/null";

}  // namespace

bool session_bus_at_hand(std::string_view bus_address, std::string_view runtime_directory) {
    if (!bus_address.empty()) return true;
    if (runtime_directory.empty()) return false;
    struct stat status {};
    const std::string bus = std::string(runtime_directory) + "/bus";
    return stat(bus.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

NoSessionBusLaunched::NoSessionBusLaunched() {
    const char* address = std::getenv(variable);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (session_bus_at_hand(address ? address : "", runtime ? runtime : "")) return;
    if (address) earlier_ = address;
    set_ = setenv(variable, refusing_address, 1) == 0;
}

NoSessionBusLaunched::~NoSessionBusLaunched() {
    if (!set_) return;
    if (earlier_) {
        setenv(variable, earlier_->c_str(), 1);
    } else {
        unsetenv(variable);
    }
}

}  // namespace zorblane
