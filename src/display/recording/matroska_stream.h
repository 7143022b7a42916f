// SPDX-License-Identifier: GPL-2.0-or-later
// The frames a video recording pipes to ffmpeg, as a Matroska stream: uncompressed 8-bit indexed
// pictures, each followed by its palette (256 entries of 32-bit ARGB in memory order, as ffmpeg
// takes them), each with its own time in microseconds. Unlike bare frames, which ffmpeg reads at
// a fixed rate, a screen is sent once and lasts until the next one's time, so a still screen
// costs nothing. The stream is written as it goes: the segment's size is left unknown, each
// frame is a cluster of its own, of a known size.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace zorblane {

// The stream's start: the EBML header, the segment, its timing (microseconds) and the one track.
// Each frame lasts a frame of the rate unless a later one comes later: ffmpeg takes the rate
// from there.
std::vector<unsigned char> matroska_header(int width, int height, int frames_per_second);

// The bytes before a frame's picture and palette, picture_bytes long in all: a cluster at the
// frame's time and its block, which, given a duration, says how long the frame lasts (for the
// last one, whose end no later frame tells).
std::vector<unsigned char> matroska_frame_start(
    std::int64_t microseconds, std::size_t picture_bytes,
    std::optional<std::int64_t> duration_microseconds = std::nullopt);

}  // namespace zorblane
