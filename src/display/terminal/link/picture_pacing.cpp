// SPDX-License-Identifier: GPL-2.0-or-later
// Frames in flight, by what the link delivers in a round trip.
#include "display/terminal/link/picture_pacing.h"

#include <algorithm>

namespace zorblane {
namespace {

// Starting, the window is this many round trips' worth at the rate measured: enough that a
// frame in flight alone, whose rate sample counts a whole round trip, lets a second one follow,
// so that the window doubles each round trip until the rate stops growing (2 / ln 2, as TCP's
// BBR starts).
constexpr double starting_gain = 2.885;

double seconds(PicturePacing::Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

}  // namespace

PicturePacing::PicturePacing(int answers, LinkEstimate link)
    : answers_seen_(answers), link_(std::move(link)) {}

void PicturePacing::take_answers(int answers, Clock::time_point answered) {
    while (answers_seen_ < answers) {
        ++answers_seen_;
        if (frames_.empty()) continue;  // an answer to some other query, or a lost frame's
        const Frame frame = frames_.front();
        frames_.pop_front();
        in_flight_ -= frame.bytes;
        delivered_ += frame.bytes;
        link_.add_round_trip(answered - frame.sent, answered);
        // The rate over the time the bytes delivered since the frame was sent took: measured
        // from the later of its send and its predecessors' answers, so that neither a pause
        // before it nor a burst sent at once makes the link look faster than it is.
        const Clock::duration interval =
            std::max(frame.sent - frame.first_sent, answered - frame.delivered_at);
        if (interval >= std::chrono::milliseconds(1))
            link_.add_delivery_rate(
                static_cast<double>(delivered_ - frame.delivered) / seconds(interval), answered);
        // Once the rate has stopped growing, a queue that outgrows the allowance ends the start
        // at once: the rate is found.
        const double rate = link_.delivery_rate();
        if (phase_ == Phase::starting && rounds_without_growth_ > 0 && rate > 0 &&
            seconds(answered - frame.sent) > seconds(*link_.round_trip()) +
                                                 static_cast<double>(frame.bytes) / rate +
                                                 seconds(queue_allowance))
            phase_ = Phase::steady;
        delivered_at_ = answered;
        first_sent_ = frame.sent;
        if (frame.delivered >= round_end_) end_round();
    }
}

void PicturePacing::end_round() {
    // The next round ends with the answer to a frame sent from now on.
    round_end_ = delivered_;
    if (phase_ != Phase::starting) return;
    const double rate = link_.delivery_rate();
    if (rate >= 1.25 * rate_at_growth_) {
        rate_at_growth_ = rate;
        rounds_without_growth_ = 0;
    } else if (++rounds_without_growth_ >= 3) {
        phase_ = Phase::steady;
    }
}

std::size_t PicturePacing::window() const {
    return window(phase_);
}

std::size_t PicturePacing::found_window() const {
    return window(Phase::steady);
}

std::size_t PicturePacing::window(Phase phase) const {
    const double rate = link_.delivery_rate();
    if (rate <= 0) return first_window;
    const double round_trip = seconds(link_.round_trip().value_or(Clock::duration{}));
    const double gain = phase == Phase::starting ? starting_gain : 1;
    // A slow link's allowance may be less than a frame: one frame may always wait, or the link
    // would idle between frames.
    const double queue =
        std::max(rate * seconds(queue_allowance), static_cast<double>(last_frame_));
    return static_cast<std::size_t>(rate * gain * round_trip + queue);
}

PicturePacing::Clock::duration PicturePacing::answer_deadline() const {
    return answer_lost_after(link_.round_trip().value_or(Clock::duration{}));
}

void PicturePacing::drop_lost(Clock::time_point now) {
    const Clock::duration lost = answer_deadline();
    while (!frames_.empty() && now - frames_.front().sent >= lost) {
        in_flight_ -= frames_.front().bytes;
        frames_.pop_front();
    }
}

bool PicturePacing::ready(Clock::time_point now) {
    drop_lost(now);
    if (frames_.empty()) return true;
    // Spaced by what the link takes, a little faster so that a faster link shows itself.
    if (now < next_send_) return false;
    return in_flight_ + last_frame_ <= window();
}

void PicturePacing::sent(std::size_t bytes, Clock::time_point now) {
    if (frames_.empty()) delivered_at_ = first_sent_ = now;  // no pause before it counts
    frames_.push_back({bytes, now, delivered_, delivered_at_, first_sent_});
    in_flight_ += bytes;
    last_frame_ = bytes;
    const double rate = link_.delivery_rate();
    next_send_ = now;
    if (rate > 0)
        next_send_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
            static_cast<double>(bytes) /
            (rate * (phase_ == Phase::starting ? starting_gain : 1.25))));
}

}  // namespace zorblane
