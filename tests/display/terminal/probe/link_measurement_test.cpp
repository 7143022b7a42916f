// SPDX-License-Identifier: GPL-2.0-or-later
// The report's measurement of the link, against a model link on a clock of its own: a round trip
// and a rate at which a bottleneck queue drains, each device attributes query answered once its
// bytes are through.
#include "display/terminal/probe/link_measurement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zorblane {
namespace {

using namespace std::chrono_literals;
using Clock = ProbeChannel::Clock;

class ModelLink : public ProbeChannel {
  public:
    ModelLink(Clock::duration round_trip, double bytes_per_second)
        : round_trip_(round_trip), rate_(bytes_per_second) {}
    bool write(std::string_view bytes) override {
        written_ += bytes.size();
        const auto sending = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(static_cast<double>(bytes.size()) / rate_));
        // Bytes queue behind those still being sent, so back-to-back writes add up; after an idle
        // spell the link starts from now. At 1e6 bytes a second, 100,000 bytes hold it for 100 ms.
        link_free_ = std::max(now_, link_free_) + sending;
        // Each query in a write is answered a round trip after the whole write has drained, so the
        // times in answers_ never decrease and the front is the next one due.
        for (std::size_t at = bytes.find("\x1b[c"); at != std::string_view::npos;
             at = bytes.find("\x1b[c", at + 1))
            answers_.push_back(link_free_ + round_trip_);
        return true;
    }
    bool read(std::string& into, Clock::time_point deadline) override {
        if (answers_.empty() || answers_.front() > deadline) {
            // With nothing due, the clock jumps to the deadline and no bytes are added, like a
            // wait that timed out; writing never moves the clock, so without the jump time would
            // stand still.
            now_ = std::max(now_, deadline);
            return true;
        }
        now_ = std::max(now_, answers_.front());
        into += "\x1b[?63;4c";
        answers_.erase(answers_.begin());
        return true;
    }
    Clock::time_point now() const override { return now_; }
    std::size_t written() const { return written_; }

  private:
    Clock::duration round_trip_;
    double rate_;
    std::vector<Clock::time_point> answers_;
    Clock::time_point now_ = Clock::now(), link_free_{};
    std::size_t written_ = 0;
};

TEST(LinkMeasurement, FindsTheRateOfALinkWithinASecondAndLeavesNoAnswerUnread) {
    for (const double rate : {100e3, 1e6}) {
        ModelLink link(150ms, rate);
        KeyDecoder decoder;
        const auto start = link.now();
        const PicturePacing measured = measure_link(link, decoder, "\x1b[c", 150ms);
        // The estimate may fall to half the true rate but exceed it by 1% at most: for 100e3,
        // between 50,000 and 101,000 bytes a second.
        EXPECT_GE(measured.link().delivery_rate(), 0.5 * rate) << rate;
        EXPECT_LE(measured.link().delivery_rate(), 1.01 * rate) << rate;
        EXPECT_EQ(measured.unanswered(), 0u) << "every answer read, none left for the shell";
        EXPECT_LE(link.now() - start, link_measurement_limit + answer_lost_after(150ms));
        // The decoder took part in the measurement, and no reply may come out of it as a key
        // press.
        EXPECT_EQ(decoder.next_key(link.now() + 1s), std::nullopt);
    }
}

}  // namespace
}  // namespace zorblane
