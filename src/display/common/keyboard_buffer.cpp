// SPDX-License-Identifier: GPL-2.0-or-later
// The bounded queue of typed keys.
#include "display/common/keyboard_buffer.h"

#include <algorithm>

namespace zorblane {

// Queues keys in typing order and hands them out oldest first; once the queue is full, acted_on
// decides whether a new key may displace a queued one.
bool acted_on(const std::string& key) {
    return key.size() == 1 && (key[0] == '\x1b' || (key[0] >= '1' && key[0] <= '9'));
}

KeyboardBuffer::Typed KeyboardBuffer::type(std::string key) {
    if (keys_.size() < capacity) {
        keys_.push_back(std::move(key));
        return Typed::queued;
    }
    if (!acted_on(key)) return Typed::dropped;
    const auto newest_other = std::find_if(
        keys_.rbegin(), keys_.rend(), [](const std::string& queued) { return !acted_on(queued); });
    if (newest_other == keys_.rend()) return Typed::dropped;
    // base() points one element past the key found, so the reverse iterator steps on once first;
    // the keys behind it keep their order.
    keys_.erase(std::next(newest_other).base());
    keys_.push_back(std::move(key));
    return Typed::dropped;  // the other key was
}

std::optional<std::string> KeyboardBuffer::take() {
    if (keys_.empty()) return std::nullopt;
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

}  // namespace zorblane
