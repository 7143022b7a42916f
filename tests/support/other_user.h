// SPDX-License-Identifier: GPL-2.0-or-later
// Another user on the same machine, for tests that plant links and swap folders as an attacker
// would: actions run as nobody in a child process (only when the tests run as root), and the
// kernel's fs.protected_symlinks set for a while and put back as it was.
#pragma once

#include <functional>
#include <optional>

namespace zorblane::testing {

// Nobody's user and group id.
inline constexpr int nobody_id = 65534;

// Whether the tests can act as another user at all: they run as root.
bool can_act_as_nobody();

// Runs action in a child process as nobody and waits for it; true when it returned (rather than
// threw or died).
bool as_nobody(const std::function<void()>& action);

// fs.protected_symlinks at a value for the object's life. in_force() is false (and nothing
// changed) where it cannot be set: not root, or /proc/sys read-only. Tests in other processes
// that set it wait for this one's end (a lock on a file in /tmp), so that each puts back what it
// found rather than the other's value.
class ProtectedSymlinks {
  public:
    explicit ProtectedSymlinks(int value);
    ~ProtectedSymlinks();
    ProtectedSymlinks(const ProtectedSymlinks&) = delete;
    ProtectedSymlinks& operator=(const ProtectedSymlinks&) = delete;
    bool in_force() const { return in_force_; }

  private:
    int lock_ = -1;
    std::optional<int> found_;
    bool in_force_ = false;
};

}  // namespace zorblane::testing
