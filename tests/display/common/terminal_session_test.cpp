// SPDX-License-Identifier: GPL-2.0-or-later
// A process holds at most one terminal session: the signal handlers serve one terminal. Tried on
// a pipe of the test's own, never the terminal the tests run in.
#include "display/common/terminal_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>

namespace zorblane {
namespace {

TEST(TerminalSession, RefusesASecondSessionWhileOneIsOpen) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    {
        TerminalSession first(ends[0], ends[1], RestoreSequences::none);
        EXPECT_THROW(TerminalSession(ends[0], ends[1], RestoreSequences::none),
                     SecondTerminalSession);
    }
    // Once the first has closed, another may open.
    std::optional<TerminalSession> next;
    EXPECT_NO_THROW(next.emplace(ends[0], ends[1], RestoreSequences::none));
    next.reset();
    close(ends[0]);
    close(ends[1]);
}

}  // namespace
}  // namespace zorblane
