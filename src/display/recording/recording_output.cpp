// SPDX-License-Identifier: GPL-2.0-or-later
// Checked, buffered writes of a recording, which give up on a stalled reader once the run ends.
#include "display/recording/recording_output.h"

#include <limits.h>
#include <poll.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "display/common/ending_signals.h"

namespace zorblane {
namespace {

// Gathered into writes this large: a GIF frame is a few of them.
constexpr std::size_t buffer_bytes = 64 * 1024;
// How long one wait for a pipe's room lasts: the longest a signal held goes unseen.
constexpr int pipe_wait_milliseconds = 100;

}  // namespace

std::string write_failure(int error) {
    if (error == EFBIG) return "the file size limit (ulimit -f) is reached";
    return std::strerror(error);
}

RecordingOutput::RecordingOutput(int descriptor) : descriptor_(descriptor) {
    struct stat file {};
    pipe_ = fstat(descriptor, &file) != 0 || !(S_ISREG(file.st_mode) || S_ISBLK(file.st_mode));
    buffer_.reserve(buffer_bytes);
}

bool RecordingOutput::write(const void* bytes, std::size_t size) {
    if (!failure_.empty()) return false;
    const char* from = static_cast<const char*>(bytes);
    if (buffer_.size() + size > buffer_bytes && !flush()) return false;
    if (size >= buffer_bytes) return write_through(from, size);
    buffer_.insert(buffer_.end(), from, from + size);
    return true;
}

bool RecordingOutput::flush() {
    if (!failure_.empty()) return false;
    const bool written = write_through(buffer_.data(), buffer_.size());
    buffer_.clear();
    return written;
}

bool RecordingOutput::write_through(const char* bytes, std::size_t size) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point last_taken = Clock::now();
    bool signal_seen = false;
    while (size > 0) {
        std::size_t piece = size;
        if (pipe_) {
            // The reader's patience runs from the signal, or from the last bytes it took since.
            const int signal = HeldEndingSignals::received();
            if (signal != 0 && !std::exchange(signal_seen, true)) last_taken = Clock::now();
            if (signal != 0 && Clock::now() - last_taken >= ending_patience) {
                failure_ = "its reader took nothing for " +
                           std::to_string(ending_patience.count()) + " ms after " +
                           signal_name(signal);
                return false;
            }
            // Room for PIPE_BUF bytes once poll says there is any: a piece that size never
            // blocks, so the wait stays here, where the signals are seen.
            pollfd request{descriptor_, POLLOUT, 0};
            const int ready = ::poll(&request, 1, pipe_wait_milliseconds);
            if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
            piece = std::min<std::size_t>(size, PIPE_BUF);
        }
        const ssize_t count = ::write(descriptor_, bytes, piece);
        if (count > 0) {
            bytes += count;
            size -= static_cast<std::size_t>(count);
            last_taken = Clock::now();
            continue;
        }
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        failure_ = write_failure(count < 0 ? errno : EIO);
        return false;
    }
    return true;
}

}  // namespace zorblane
