// Keys from standard input, one byte a key, never waiting. Redirected input ends when the file or
// pipe does; a terminal is put into raw mode (Ctrl-C is key 3, nothing echoes) and given back at
// the end and on the signals that end the program.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "display/terminal/terminal_session.h"
#include "screen/display.h"

namespace zorblane {

class StdinKeys {
  public:
    explicit StdinKeys(int descriptor = 0);
    StdinKeys(const StdinKeys&) = delete;
    StdinKeys& operator=(const StdinKeys&) = delete;

    KeyPoll poll();
    bool is_terminal() const { return session_ && session_->input_is_terminal(); }

  private:
    bool fill();

    int descriptor_;
    std::optional<TerminalSession> session_;  // a terminal's raw mode and its restore
    std::array<char, 4096> buffer_{};
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    InputState input_ = InputState::open;
};

}  // namespace zorblane
