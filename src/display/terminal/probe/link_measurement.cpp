// SPDX-License-Identifier: GPL-2.0-or-later
// The link measured by pieces paced as frames.
#include "display/terminal/probe/link_measurement.h"

#include <string>

namespace zorblane {

PicturePacing measure_link(ProbeChannel& channel, KeyDecoder& decoder,
                           std::string_view answer_query,
                           std::chrono::steady_clock::duration round_trip) {
    using Clock = ProbeChannel::Clock;
    LinkEstimate link;
    const Clock::time_point start = channel.now();
    link.add_round_trip(round_trip, start);
    PicturePacing pacing(decoder.answers_awaited(), link);
    // Graphic rendition reset: a terminal shows nothing for it, whatever state it is in.
    std::string piece;
    while (piece.size() + answer_query.size() < link_measurement_piece) piece += "\x1b[m";
    piece += answer_query;
    const Clock::time_point end = start + link_measurement_limit;
    while (channel.now() < end) {
        const Clock::time_point now = channel.now();
        pacing.take_answers(decoder.answers().device_attributes_answers, decoder.answer_time());
        if (pacing.ready(now)) {
            if (!channel.write(piece)) break;
            decoder.await_answer(now + pacing.answer_deadline());
            pacing.sent(piece.size(), now);
            continue;
        }
        std::string bytes;
        if (!channel.read(bytes, std::min(end, now + std::chrono::milliseconds(5)))) break;
        if (!bytes.empty()) decoder.feed(bytes, channel.now());
    }
    // The answers to what is still in flight are read, so that none reaches the shell.
    const Clock::time_point settle = channel.now() + pacing.answer_deadline();
    while (pacing.unanswered() > 0 && channel.now() < settle) {
        std::string bytes;
        if (!channel.read(bytes, settle)) break;
        if (!bytes.empty()) decoder.feed(bytes, channel.now());
        pacing.take_answers(decoder.answers().device_attributes_answers, decoder.answer_time());
    }
    return pacing;
}

}  // namespace zorblane
