// SPDX-License-Identifier: GPL-2.0-or-later
// Keys from standard input, one byte a key, never waiting. Redirected input ends when the file or
// pipe does. A terminal's raw mode is the business of the TerminalSession whoever reads it holds.
#pragma once

#include <array>
#include <cstddef>

#include "screen/display.h"

namespace zorblane {

class StdinKeys {
  public:
    explicit StdinKeys(int descriptor = 0);
    StdinKeys(const StdinKeys&) = delete;
    StdinKeys& operator=(const StdinKeys&) = delete;

    KeyPoll poll();
    // Whether a key is read and waiting to be taken, without asking the system.
    bool key_waiting() const { return start_ != end_; }
    // Waits until a key is there or the input ends, at most timeout_ms; returns early on a
    // signal. At once when a key is already read.
    void wait(int timeout_ms);

  private:
    bool fill();

    int descriptor_;
    std::array<char, 4096> buffer_{};
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    InputState input_ = InputState::open;
};

}  // namespace zorblane
