// SPDX-License-Identifier: GPL-2.0-or-later
// Holding SIGINT, SIGTERM and SIGHUP while recordings finish.
#include "display/common/ending_signals.h"

#include <gtest/gtest.h>

#include <csignal>

namespace zorblane {
namespace {

volatile sig_atomic_t calls_before = 0;
void handler_before(int) {
    calls_before = calls_before + 1;
}

// Each case sets the signal's handler as someone before us would, and puts the default back.
class EndingSignals : public ::testing::Test {
  protected:
    void TearDown() override {
        for (int number : {SIGINT, SIGTERM, SIGHUP}) std::signal(number, SIG_DFL);
        calls_before = 0;
    }
};

TEST_F(EndingSignals, NoteTheFirstAndHandTheSecondToTheHandlerFound) {
    std::signal(SIGTERM, handler_before);
    {
        HeldEndingSignals held;
        EXPECT_EQ(HeldEndingSignals::received(), 0);
        std::raise(SIGTERM);
        EXPECT_EQ(HeldEndingSignals::received(), SIGTERM);
        EXPECT_EQ(calls_before, 0) << "the first is only noted";
        std::raise(SIGTERM);
        EXPECT_EQ(calls_before, 1) << "the second goes on at once";
        EXPECT_EQ(HeldEndingSignals::received(), SIGTERM);
    }
    std::raise(SIGTERM);
    EXPECT_EQ(calls_before, 2) << "the handler found is back";
}

TEST_F(EndingSignals, HoldAgainOverHandlersInstalledSinceAndLeaveIgnoredOnesIgnored) {
    std::signal(SIGHUP, SIG_IGN);
    HeldEndingSignals held;
    std::signal(SIGINT, handler_before);  // as a terminal session does when a display opens
    held.hold_again();
    std::raise(SIGHUP);
    EXPECT_EQ(HeldEndingSignals::received(), 0) << "ignored by whoever started the program";
    std::raise(SIGINT);
    EXPECT_EQ(HeldEndingSignals::received(), SIGINT);
    std::raise(SIGINT);
    EXPECT_EQ(calls_before, 1);
}

TEST_F(EndingSignals, EndTheProcessBySignalWithItsUsualStatus) {
    EXPECT_EXIT(
        {
            HeldEndingSignals held;
            std::raise(SIGINT);
            end_by_signal(HeldEndingSignals::received());
        },
        ::testing::KilledBySignal(SIGINT), "");
}

}  // namespace
}  // namespace zorblane
