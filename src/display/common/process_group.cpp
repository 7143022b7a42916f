// SPDX-License-Identifier: GPL-2.0-or-later
// Process groups, from /proc/PID/stat.
#include "display/common/process_group.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace zorblane {
namespace {

// Answers job control questions from /proc and the terminal. process_group_orphaned looks through
// the processes for a member of this group whose parent shares the session but not the group; the
// first one found settles that the group is not orphaned.
struct ProcessIds {
    pid_t parent = 0, group = 0, session = 0;
};

// Fields 4, 5 and 6 of /proc/PID/stat, after the command name in parentheses (which may itself
// hold spaces and parentheses, so the last ')' ends it).
std::optional<ProcessIds> ids_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    const std::size_t name_end = line.rfind(')');
    if (name_end == std::string::npos) return std::nullopt;
    // For "12 (a) b) S 1 12 12" the rest is " S 1 12 12": state S, parent 1, group 12, session 12.
    std::istringstream fields(line.substr(name_end + 1));
    char state = 0;
    ProcessIds ids;
    if (!(fields >> state >> ids.parent >> ids.group >> ids.session)) return std::nullopt;
    return ids;
}

}  // namespace

bool process_group_orphaned() {
    const pid_t group = getpgrp();
    const pid_t session = getsid(0);
    DIR* processes = opendir("/proc");
    if (!processes) return session == getpid();
    bool orphaned = true;
    while (dirent* entry = readdir(processes)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Skips entries that are not processes: "self" converts to 0.
        if (pid <= 0 || *end != '\0') continue;
        const auto member = ids_of(static_cast<pid_t>(pid));
        // A process may end between the listing and the reading of its ids; it is then passed
        // over.
        if (!member || member->group != group) continue;
        const auto parent = ids_of(member->parent);
        if (parent && parent->session == session && parent->group != group) {
            orphaned = false;
            break;
        }
    }
    closedir(processes);
    return orphaned;
}

bool owns_terminal(int fd) {
    const int saved_errno = errno;
    const pid_t foreground = tcgetpgrp(fd);
    // tcgetpgrp gives -1 for a descriptor that is no terminal, which counts as owned.
    const bool owned = foreground < 0 || foreground == getpgrp();
    errno = saved_errno;
    return owned;
}

}  // namespace zorblane
