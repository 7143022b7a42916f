// SPDX-License-Identifier: GPL-2.0-or-later
// Holding SIGINT, SIGTERM and SIGHUP while recordings finish: signals raised in this process, and
// the ones that abandon the recordings in a child (gtest's death tests), which must then exit
// with status 1, their files removed, after running the handler found.
#include "display/common/ending_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace zorblane {
namespace {

namespace fs = std::filesystem;

volatile sig_atomic_t calls_before = 0;
void handler_before(int) {
    calls_before = calls_before + 1;
}
void restore_before(int) {
    static const char text[] = "terminal restored\n";
    [[maybe_unused]] const ssize_t written = ::write(2, text, sizeof text - 1);
}

// Each case sets the signal's handler as someone before us would, and puts the default back.
class EndingSignals : public ::testing::Test {
  protected:
    void TearDown() override {
        for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(number, SIG_DFL);
        calls_before = 0;
    }
};

TEST_F(EndingSignals, CountEverySignalWithinTheMomentAfterTheFirstAsThatOne) {
    std::signal(SIGTERM, handler_before);
    {
        HeldEndingSignals held;
        EXPECT_EQ(HeldEndingSignals::received(), 0);
        std::raise(SIGTERM);
        EXPECT_EQ(HeldEndingSignals::received(), SIGTERM);
        std::raise(SIGTERM);  // timeout(1)'s copy to the process group
        std::raise(SIGHUP);
        EXPECT_EQ(calls_before, 0) << "only noted";
        EXPECT_EQ(HeldEndingSignals::received(), SIGTERM);
    }
    std::raise(SIGTERM);
    EXPECT_EQ(calls_before, 1) << "the handler found is back";
}

// A file that a signal abandoning the recordings must remove.
fs::path planted_partial(const std::string& name) {
    const fs::path folder = fs::path(ZORBLANE_TEST_OUTPUT) / "ending_signals";
    fs::create_directories(folder);
    const fs::path path = folder / (name + ".partial");
    std::ofstream(path) << "half a recording";
    return path;
}

TEST_F(EndingSignals, ALaterSignalAbandonsTheRecordingsRemovesTheirFilesAndExitsWithOne) {
    const fs::path partial = planted_partial("later");
    EXPECT_EXIT(
        {
            std::signal(SIGINT, restore_before);
            HeldEndingSignals held;
            PartialFile registered(partial.string());
            std::raise(SIGTERM);
            std::this_thread::sleep_for(same_signal_window * 2);
            std::raise(SIGINT);
        },
        ::testing::ExitedWithCode(1),
        "^zorblane: SIGINT abandoned the recordings before they were complete; removed "
        "[^;]*later\\.partial\nterminal restored\n$");
    EXPECT_FALSE(fs::exists(partial));
}

TEST_F(EndingSignals, AnAbandoningSignalNamesWhatItRemovedAndWhatIsKept) {
    const fs::path unfinished = planted_partial("run.webm");
    const fs::path timing = planted_partial("frames.ffconcat");
    EXPECT_EXIT(
        {
            HeldEndingSignals held;
            const NamedRecording gif(RecordingShape::file, "run.gif", "run.gif");
            const NamedRecording webm(RecordingShape::file, "run.webm", "run.webm");
            const NamedRecording frames(RecordingShape::folder, "frames", "frames/frames.ffconcat");
            const NamedRecording done(RecordingShape::folder, "done", "done/frames.ffconcat");
            const NamedRecording stream(RecordingShape::stream, "standard output", "");
            // The GIF was completed already; the video and the folder's timing file were not.
            PartialFile video(AT_FDCWD, unfinished.string(), "run.webm");
            PartialFile frame_timing(AT_FDCWD, timing.string(), "frames/frames.ffconcat");
            std::raise(SIGQUIT);
        },
        ::testing::ExitedWithCode(1),
        "^zorblane: SIGQUIT abandoned the recordings before they were complete; removed "
        "run\\.webm; kept run\\.gif \\(complete\\), the frames so far in frames \\(no "
        "timing file\\), done \\(complete\\), what reached standard output\n$");
    EXPECT_FALSE(fs::exists(unfinished));
    EXPECT_FALSE(fs::exists(timing));
}

TEST_F(EndingSignals, SigquitAbandonsAtOnceAndAHandlerPassedOnServesIt) {
    const fs::path partial = planted_partial("quit");
    const fs::path finished = planted_partial("finished");
    EXPECT_EXIT(
        {
            HeldEndingSignals held;
            // As a terminal session does when it opens during the recording.
            if (!pass_on_held_signal(SIGQUIT, restore_before)) std::_Exit(3);
            PartialFile registered(partial.string());
            { PartialFile done(finished.string()); }  // completed and renamed: no longer removed
            std::raise(SIGQUIT);
        },
        ::testing::ExitedWithCode(1),
        "^zorblane: SIGQUIT .*removed [^,\n]*quit\\.partial\nterminal restored\n$");
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_TRUE(fs::exists(finished));
}

TEST_F(EndingSignals, HoldAgainOverHandlersInstalledSinceAndLeaveIgnoredOnesIgnored) {
    std::signal(SIGHUP, SIG_IGN);
    HeldEndingSignals held;
    std::signal(SIGINT, handler_before);  // as a library might
    held.hold_again();
    std::raise(SIGHUP);
    EXPECT_EQ(HeldEndingSignals::received(), 0) << "ignored by whoever started the program";
    std::raise(SIGINT);
    EXPECT_EQ(HeldEndingSignals::received(), SIGINT);
    EXPECT_FALSE(pass_on_held_signal(SIGHUP, handler_before)) << "not held, so not passed on";
    EXPECT_EQ(calls_before, 0);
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
