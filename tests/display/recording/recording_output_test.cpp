// SPDX-License-Identifier: GPL-2.0-or-later
// A recording's output: a failed write says why and stops the rest, the file size limit is named
// as such, and a pipe whose reader has stopped is given up once an ending signal is held (raised
// in this process, as the ending signals' own tests do), not waited on for ever.
#include "display/recording/recording_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "display/common/ending_signals.h"

namespace zorblane {
namespace {

TEST(RecordingOutput, StopsAtTheFirstFailedWriteAndSaysWhy) {
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    RecordingOutput output(full);
    const std::string frame(1000, 'x');
    EXPECT_TRUE(output.write(frame.data(), frame.size())) << "buffered until flushed";
    EXPECT_FALSE(output.flush());
    EXPECT_EQ(output.failure(), std::strerror(ENOSPC));
    EXPECT_FALSE(output.write(frame.data(), frame.size()));
    close(full);
}

TEST(RecordingOutput, NamesTheFileSizeLimitAndOtherwiseSaysWhatTheSystemSays) {
    EXPECT_EQ(write_failure(EFBIG), "the file size limit (ulimit -f) is reached");
    EXPECT_EQ(write_failure(EIO), std::strerror(EIO));
}

TEST(RecordingOutput, GivesUpAPipeWhoseReaderStoppedOnceAnEndingSignalIsHeld) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    HeldEndingSignals held;
    std::raise(SIGTERM);
    RecordingOutput output(ends[1]);
    const std::string frames(1 << 20, 'x');  // far more than the pipe holds
    EXPECT_FALSE(output.write(frames.data(), frames.size()));
    EXPECT_EQ(output.failure(), "its reader took nothing for 500 ms after SIGTERM");
    close(ends[0]);
    close(ends[1]);
}

}  // namespace
}  // namespace zorblane
