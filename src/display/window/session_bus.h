// SPDX-License-Identifier: GPL-2.0-or-later
// SDL's video connects to the session's message bus (for the screensaver and input methods).
// libdbus, where no bus is named, launches one (dbus-launch), which waits for ever on an X server
// that does not answer and otherwise leaves dbus-launch and a dbus-daemon running on the display
// after the program has ended. Where the session has no bus to find, SDL is given an address that
// refuses at once: nothing is lost, since there is no screensaver or input method to talk to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorblane {

// Whether libdbus finds a session bus without launching one: one named in
// DBUS_SESSION_BUS_ADDRESS, or the user's bus, a socket at $XDG_RUNTIME_DIR/bus.
bool session_bus_at_hand(std::string_view bus_address, std::string_view runtime_directory);

// While one lives, DBUS_SESSION_BUS_ADDRESS names an address that refuses at once, unless the
// session has a bus; as it was again afterwards.
class NoSessionBusLaunched {
  public:
    NoSessionBusLaunched();
    ~NoSessionBusLaunched();
    NoSessionBusLaunched(const NoSessionBusLaunched&) = delete;
    NoSessionBusLaunched& operator=(const NoSessionBusLaunched&) = delete;

  private:
    bool set_ = false;
    std::optional<std::string> earlier_;  // an empty DBUS_SESSION_BUS_ADDRESS, to give back
};

}  // namespace zorblane
