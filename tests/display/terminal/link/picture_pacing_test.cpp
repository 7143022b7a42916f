// SPDX-License-Identifier: GPL-2.0-or-later
// The pacing of picture frames by the answers to their queries, on a made-up clock. A model link
// (a round trip, and a rate at which a bottleneck queue drains) answers each frame once its
// bytes are through and a round trip has passed, as a far terminal over ssh does; the demo offers
// a frame every 1/70 s. What the user sees is counted at the far end: frames a second, their
// spacing, and how long a key's effect waits behind what is queued.
#include "display/terminal/link/picture_pacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zorblane {
namespace {

using namespace std::chrono_literals;
using Clock = PicturePacing::Clock;

struct Link {
    const char* name;
    Clock::duration round_trip;
    double bytes_per_second;  // 0: unlimited
    std::size_t frame_bytes;
};

void PrintTo(const Link& link, std::ostream* out) {
    *out << link.name;
}

struct Seen {
    double frames_per_second = 0;
    Clock::duration longest_gap{};       // between frames arriving, once settled
    Clock::duration longest_queueing{};  // a frame's wait in the queue, once settled
};

Seen run(const Link& link, Clock::duration length = 6s) {
    const auto start = Clock::time_point{} + 1h;
    LinkEstimate measured;
    measured.add_round_trip(link.round_trip, start);  // what the start-up rounds found
    PicturePacing pacing(2, measured);
    const auto tick = std::chrono::duration_cast<Clock::duration>(1s / 70.0);
    const auto settled = start + length / 2;  // the first half finds the link
    Clock::time_point link_free = start;      // when the bottleneck has sent all it has
    std::vector<Clock::time_point> arrivals, answers;
    Seen seen;
    int answered = 2;
    for (auto now = start; now < start + length; now += tick) {
        while (!answers.empty() && answers.front() <= now) {
            pacing.take_answers(++answered, answers.front());
            answers.erase(answers.begin());
        }
        if (!pacing.ready(now)) continue;
        pacing.sent(link.frame_bytes, now);
        const auto sending =
            link.bytes_per_second > 0
                ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                      static_cast<double>(link.frame_bytes) / link.bytes_per_second))
                : Clock::duration{};
        const auto departs = std::max(now, link_free) + sending;
        if (now >= settled) seen.longest_queueing = std::max(seen.longest_queueing, departs - now);
        link_free = departs;
        arrivals.push_back(departs + link.round_trip / 2);
        answers.push_back(departs + link.round_trip);
    }
    std::vector<Clock::time_point> late;
    for (const auto arrival : arrivals)
        if (arrival >= settled && arrival < start + length) late.push_back(arrival);
    seen.frames_per_second = static_cast<double>(late.size()) /
                             std::chrono::duration<double>(start + length - settled).count();
    for (std::size_t i = 1; i < late.size(); ++i)
        seen.longest_gap = std::max(seen.longest_gap, late[i] - late[i - 1]);
    return seen;
}

class PicturePacingOnALink : public ::testing::TestWithParam<Link> {};

// Frames of a few kilobytes, as sixels and kitty graphics of an 80 x 25 terminal are: where the
// link takes 70 a second all of them come, evenly, however long its round trip; where it takes
// fewer, as many as it takes. Either way what waits in the queue, which a key's effect waits
// behind, stays within the allowance and a frame's own sending.
TEST_P(PicturePacingOnALink, KeepsTheLinkBusyWithoutQueueingMoreThanTheAllowance) {
    const Link& link = GetParam();
    const Seen seen = run(link);
    RecordProperty("frames_per_second", std::to_string(seen.frames_per_second));
    const double link_takes = link.bytes_per_second > 0
                                  ? link.bytes_per_second / static_cast<double>(link.frame_bytes)
                                  : 1e9;
    const double expected = std::min(70.0, link_takes);
    EXPECT_GE(seen.frames_per_second, 0.85 * expected)
        << link.name << ": longest gap "
        << std::chrono::duration<double, std::milli>(seen.longest_gap).count()
        << " ms, longest queueing "
        << std::chrono::duration<double, std::milli>(seen.longest_queueing).count() << " ms";
    const auto frame_sending =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / link_takes));
    EXPECT_LE(seen.longest_queueing, PicturePacing::queue_allowance + 2 * frame_sending)
        << link.name << ": longest queueing "
        << std::chrono::duration<double, std::milli>(seen.longest_queueing).count() << " ms";
    if (link_takes > 70) {
        EXPECT_LE(seen.longest_gap, std::chrono::duration_cast<Clock::duration>(1.5s / 70.0))
            << link.name << ": frames evenly spaced, not in pairs and gaps";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, PicturePacingOnALink,
    ::testing::Values(
        Link{"local", 200us, 0, 4500}, Link{"a local terminal drawing 50 MB/s", 1ms, 50e6, 40000},
        Link{"50 ms at 1 MB/s", 50ms, 1e6, 4500}, Link{"150 ms at 1 MB/s", 150ms, 1e6, 4500},
        Link{"300 ms at 1 MB/s", 300ms, 1e6, 4500}, Link{"150 ms at 100 KB/s", 150ms, 100e3, 4500},
        Link{"300 ms at 50 KB/s", 300ms, 50e3, 4500},
        Link{"150 ms at 1 MB/s, large frames", 150ms, 1e6, 30000}),
    [](const auto& info) {
        std::string name;
        for (const char* c = info.param.name; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(PicturePacing, TakesAnAnswerNeverComingAsLost) {
    const auto start = Clock::time_point{} + 1h;
    LinkEstimate link;
    link.add_round_trip(10ms, start);
    PicturePacing pacing(0, link);
    pacing.sent(100000, start);
    EXPECT_FALSE(pacing.ready(start + 10ms)) << "a frame of 100 KB in flight, the rate unknown";
    const auto lost = start + answer_lost_after(10ms);
    EXPECT_FALSE(pacing.ready(lost - 1ms));
    EXPECT_TRUE(pacing.ready(lost));
    pacing.sent(100000, lost);
    pacing.take_answers(2, lost + 1ms);
    EXPECT_TRUE(pacing.ready(lost + 1ms))
        << "a late answer for the lost frame counts for the next; an extra one for nothing";
    EXPECT_EQ(pacing.unanswered(), 0u);
}

TEST(PicturePacing, CountsTheStartUpAnswersStillToComeAsNoFramesAnswers) {
    const auto start = Clock::time_point{} + 1h;
    PicturePacing pacing(3);  // three rounds asked; the third's answer is late
    pacing.sent(100000, start);
    pacing.take_answers(3, start + 5ms);
    EXPECT_EQ(pacing.unanswered(), 1u) << "the late start-up answer answers no frame";
    pacing.take_answers(4, start + 10ms);
    EXPECT_EQ(pacing.unanswered(), 0u);
}

}  // namespace
}  // namespace zorblane
