// SPDX-License-Identifier: GPL-2.0-or-later
// The PC's keyboard buffer: typed keys wait in a queue of 15, the program takes them one at a
// time, and a key typed into a full buffer is dropped (the PC beeped). So a paste of thousands
// of keys costs at most 15 of the demo's answers instead of minutes of beeps and a growing
// queue. Escape and the digits, the keys the demo acts on, are never dropped for a paste: one
// takes the place of the newest other key, so that it waits at most 15 polls.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace zorblane {

class KeyboardBuffer {
  public:
    static constexpr std::size_t capacity = 15;
    enum class Typed { queued, dropped };

    Typed type(std::string key);
    std::optional<std::string> take();
    std::size_t size() const { return keys_.size(); }

  private:
    std::deque<std::string> keys_;
};

// Escape and the digits 1 to 9.
bool acted_on(const std::string& key);

}  // namespace zorblane
