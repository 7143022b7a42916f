// SPDX-License-Identifier: GPL-2.0-or-later
// The pacing of picture frames by the answers to their queries, on a made-up clock: frames are
// drawn while the terminal keeps up, dropped while it does not, and a lost answer stalls nothing.
#include "display/terminal/picture/picture_pacing.h"

#include <gtest/gtest.h>

namespace zorblane {
namespace {

using namespace std::chrono_literals;
using Clock = PicturePacing::Clock;

TEST(PicturePacing, DrawsWhileTheTerminalKeepsUpAndDropsFramesWhileItDoesNot) {
    const auto start = Clock::time_point{} + 1h;
    PicturePacing pacing(3);  // three answers came during the start-up queries
    ASSERT_TRUE(pacing.ready(3, start));
    pacing.sent(100000, start);
    EXPECT_FALSE(pacing.ready(3, start + 10ms)) << "a big frame unanswered: the next is dropped";
    EXPECT_TRUE(pacing.ready(4, start + 20ms)) << "its answer came";
    pacing.sent(1000, start + 20ms);
    EXPECT_TRUE(pacing.ready(4, start + 30ms)) << "one small frame may be in flight";
    pacing.sent(1000, start + 30ms);
    EXPECT_FALSE(pacing.ready(4, start + 40ms)) << "never two";
    EXPECT_TRUE(pacing.ready(6, start + 50ms));
    EXPECT_EQ(pacing.unanswered(), 0u);
}

TEST(PicturePacing, TakesAnAnswerNeverComingAsLost) {
    const auto start = Clock::time_point{} + 1h;
    PicturePacing pacing;
    pacing.sent(100000, start);
    EXPECT_FALSE(pacing.ready(0, start + PicturePacing::lost_answer - 1ms));
    EXPECT_TRUE(pacing.ready(0, start + PicturePacing::lost_answer));
    pacing.sent(100000, start + PicturePacing::lost_answer);
    EXPECT_TRUE(pacing.ready(2, start + PicturePacing::lost_answer + 1ms))
        << "a late answer for the lost frame counts for the next; an extra one for nothing";
    EXPECT_EQ(pacing.unanswered(), 0u);
}

}  // namespace
}  // namespace zorblane
