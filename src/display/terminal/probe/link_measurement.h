// SPDX-License-Identifier: GPL-2.0-or-later
// Measuring the link for --terminal-report: bytes that show nothing are sent as frames are,
// each piece ending with the device attributes query, paced as the picture is, for up to a
// second; the pacing's estimate of the link is the measurement.
#pragma once

#include <chrono>
#include <string_view>

#include "display/terminal/input/key_decoder.h"
#include "display/terminal/link/picture_pacing.h"
#include "display/terminal/probe/terminal_probe.h"

namespace zorblane {

// Sends pieces of this many bytes, the size of a picture frame at 80 x 25.
inline constexpr std::size_t link_measurement_piece = 8 * 1024;
inline constexpr std::chrono::seconds link_measurement_limit{1};

// The pacing as it stands after the pieces sent: its link, window and frames in flight.
// answer_query is the device attributes query as it goes to the terminal (through tmux's
// passthrough where the picture goes there); round_trip what the start-up rounds measured.
PicturePacing measure_link(ProbeChannel& channel, KeyDecoder& decoder,
                           std::string_view answer_query,
                           std::chrono::steady_clock::duration round_trip);

}  // namespace zorblane
