// SPDX-License-Identifier: GPL-2.0-or-later
// Job control questions about this process: whether its process group is orphaned (a stop
// signal then stops nothing, and no shell would ever continue it), and whether it is the
// terminal's foreground group (only then may it draw on it or change its settings).
#pragma once

namespace zorblane {

// True when no member of this process group has a parent in another group of the same session:
// a session leader (`xterm -e`, `ssh -t host cmd`) or a group whose shell has gone. Read from
// /proc; where that cannot be read, only a session leader counts as orphaned.
bool process_group_orphaned();

// Whether this process's group is the foreground group of the terminal on fd. A descriptor that
// is no terminal counts as owned. Async-signal-safe.
bool owns_terminal(int fd);

}  // namespace zorblane
