// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard buffer against the PC's: fifteen keys kept in order, the rest dropped, and a
// paste that can never hold back Escape or a digit for long.
#include "display/common/keyboard_buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace zorblane {
namespace {

std::vector<std::string> take_all(KeyboardBuffer& buffer) {
    std::vector<std::string> keys;
    while (auto key = buffer.take()) keys.push_back(*key);
    return keys;
}

TEST(KeyboardBuffer, KeepsFifteenKeysInOrderAndDropsTheRest) {
    KeyboardBuffer buffer;
    std::vector<std::string> expected;
    for (char key = 'a'; key < 'a' + 15; ++key) {
        EXPECT_EQ(buffer.type(std::string(1, key)), KeyboardBuffer::Typed::queued);
        expected.push_back(std::string(1, key));
    }
    EXPECT_EQ(buffer.type("z"), KeyboardBuffer::Typed::dropped);
    EXPECT_EQ(buffer.type(std::string("\0H", 2)), KeyboardBuffer::Typed::dropped);
    EXPECT_EQ(take_all(buffer), expected);
    EXPECT_EQ(buffer.type("z"), KeyboardBuffer::Typed::queued) << "room again once taken";
}

TEST(KeyboardBuffer, LetsEscapeAndDigitsInAfterAnyPaste) {
    KeyboardBuffer buffer;
    for (int i = 0; i < 10000; ++i) buffer.type("x");
    buffer.type("5");
    for (int i = 0; i < 10000; ++i) buffer.type("y");
    buffer.type("\x1b");
    const std::vector<std::string> keys = take_all(buffer);
    ASSERT_EQ(keys.size(), KeyboardBuffer::capacity);
    EXPECT_EQ(keys[13], "5") << "the digit keeps its place after the older keys";
    EXPECT_EQ(keys[14], "\x1b");

    KeyboardBuffer digits;  // a buffer of keys the demo acts on keeps them
    for (int i = 0; i < 20; ++i) digits.type("7");
    EXPECT_EQ(digits.type("\x1b"), KeyboardBuffer::Typed::dropped);
    EXPECT_EQ(take_all(digits), std::vector<std::string>(15, "7"));
}

}  // namespace
}  // namespace zorblane
