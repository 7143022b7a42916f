// SPDX-License-Identifier: GPL-2.0-or-later
// Reading standard input without waiting: poll(2) with no timeout, then read(2) what is there;
// or waiting with a timeout.
#include "display/common/stdin_keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace zorblane {

StdinKeys::StdinKeys(int descriptor) : descriptor_(descriptor) {}

// Reads what is waiting into the buffer; false when nothing is.
bool StdinKeys::fill() {
    pollfd request{descriptor_, POLLIN, 0};
    const int ready = ::poll(&request, 1, 0);
    if (ready < 0) return false;
    if (ready == 0) return false;
    if (request.revents & POLLNVAL) {
        input_ = InputState::ended;
        return false;
    }
    const ssize_t count = ::read(descriptor_, buffer_.data(), buffer_.size());
    if (count > 0) {
        start_ = 0;
        end_ = static_cast<std::size_t>(count);
        return true;
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    input_ = InputState::ended;  // end of file, or the input is gone
    return false;
}

void StdinKeys::wait(int timeout_ms) {
    if (start_ != end_ || input_ == InputState::ended) return;
    pollfd request{descriptor_, POLLIN, 0};
    ::poll(&request, 1, timeout_ms);
}

KeyPoll StdinKeys::poll() {
    if (start_ == end_ && (input_ == InputState::ended || !fill())) return {"", input_};
    return {std::string(1, buffer_[start_++]), InputState::open};
}

}  // namespace zorblane
