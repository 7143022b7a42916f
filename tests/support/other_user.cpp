// SPDX-License-Identifier: GPL-2.0-or-later
// Acting as nobody, and the protected_symlinks setting.
#include "support/other_user.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace zorblane::testing {
namespace {

// Lets tests running as root act as an unprivileged user and hold a kernel setting at a value.
// as_nobody() forks, drops its rights in the child and reports through the exit status;
// ProtectedSymlinks takes a lock, notes the setting, changes it and restores it when destroyed.
constexpr const char* protected_symlinks_path = "/proc/sys/fs/protected_symlinks";

std::optional<int> read_setting() {
    std::ifstream in(protected_symlinks_path);
    int value = 0;
    if (in >> value) return value;
    return std::nullopt;
}

bool write_setting(int value) {
    std::ofstream out(protected_symlinks_path);
    out << value << '\n';
    out.close();
    return !out.fail() && read_setting() == value;
}

}  // namespace

bool can_act_as_nobody() {
    return ::geteuid() == 0;
}

bool as_nobody(const std::function<void()>& action) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        // The user id goes last: without root, the groups could no longer be changed.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody_id) != 0 || ::setuid(nobody_id) != 0)
            ::_exit(2);
        try {
            action();
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ProtectedSymlinks::ProtectedSymlinks(int value) {
    if (::geteuid() != 0) return;
    lock_ = ::open("/tmp/zorblane-protected-symlinks.lock",
                   O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock_ < 0 || ::flock(lock_, LOCK_EX) != 0) return;
    // Read only under the lock, so that it is not another test's temporary value.
    found_ = read_setting();
    in_force_ = found_ && (*found_ == value || write_setting(value));
}

ProtectedSymlinks::~ProtectedSymlinks() {
    // Restored before the lock is released. Without a noted value nothing was changed.
    if (found_ && read_setting() != found_) write_setting(*found_);
    if (lock_ >= 0) ::close(lock_);  // which gives the lock up
}

}  // namespace zorblane::testing
