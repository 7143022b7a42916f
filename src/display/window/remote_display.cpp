// SPDX-License-Identifier: GPL-2.0-or-later
// Telling a remote X server from a local one.
#include "display/window/remote_display.h"

namespace zorblane {

DisplayReach x11_display_reach(std::string_view display_name, SharedMemory shared_memory) {
    if (shared_memory == SharedMemory::missing) return DisplayReach::remote;
    // A path to a socket of its own, and no host.
    if (display_name.starts_with('/')) return DisplayReach::local;
    std::string_view protocol;
    if (const std::size_t slash = display_name.find('/'); slash != std::string_view::npos) {
        protocol = display_name.substr(0, slash);
        display_name.remove_prefix(slash + 1);
    }
    if (protocol == "unix" || protocol == "local") return DisplayReach::local;
    if (!protocol.empty()) return DisplayReach::remote;  // tcp, inet, inet6
    // The host is what comes before the display number's colon (two colons for DECnet).
    const std::size_t colon = display_name.rfind(':');
    std::string_view host =
        colon == std::string_view::npos ? display_name : display_name.substr(0, colon);
    if (host.ends_with(':')) host.remove_suffix(1);
    if (host.empty() || host == "unix") return DisplayReach::local;
    return DisplayReach::remote;
}

}  // namespace zorblane
