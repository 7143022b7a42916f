// Keys from standard input, one byte a key, never waiting. Redirected input ends when the file or
// pipe does; a terminal is put into raw mode (Ctrl-C is key 3, nothing echoes) until destruction.
#pragma once

#include <termios.h>

#include <array>
#include <cstddef>
#include <optional>

#include "screen/display.h"

namespace zorblane {

class StdinKeys {
  public:
    explicit StdinKeys(int descriptor = 0);
    ~StdinKeys();
    StdinKeys(const StdinKeys&) = delete;
    StdinKeys& operator=(const StdinKeys&) = delete;

    KeyPoll poll();
    bool is_terminal() const { return saved_terminal_.has_value(); }

  private:
    bool fill();

    int descriptor_;
    std::optional<termios> saved_terminal_;
    std::array<char, 4096> buffer_{};
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    InputState input_ = InputState::open;
};

}  // namespace zorblane
