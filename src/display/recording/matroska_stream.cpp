// SPDX-License-Identifier: GPL-2.0-or-later
// Matroska's elements, written by hand: only the few a stream of raw frames needs.
#include "display/recording/matroska_stream.h"

#include <algorithm>
#include <string_view>

namespace zorblane {
namespace {

using Bytes = std::vector<unsigned char>;

void append_id(Bytes& out, std::uint32_t id) {
    // An element's identifier carries its own length in its first byte: written as it stands.
    bool started = false;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<unsigned char>(id >> shift);
        started = started || byte != 0;
        if (started) out.push_back(byte);
    }
}

// Sizes always take eight bytes: simple, and valid for any size up to 2^56 - 2.
void append_size(Bytes& out, std::uint64_t size) {
    out.push_back(0x01);
    for (int shift = 48; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(size >> shift));
}

void append_element(Bytes& out, std::uint32_t id, const Bytes& payload) {
    append_id(out, id);
    append_size(out, payload.size());
    out.insert(out.end(), payload.begin(), payload.end());
}

Bytes unsigned_payload(std::uint64_t value) {
    Bytes payload;
    for (int shift = 56; shift >= 0; shift -= 8) {
        const auto byte = static_cast<unsigned char>(value >> shift);
        if (!payload.empty() || byte != 0 || shift == 0) payload.push_back(byte);
    }
    return payload;
}

void append_unsigned(Bytes& out, std::uint32_t id, std::uint64_t value) {
    append_element(out, id, unsigned_payload(value));
}

void append_text(Bytes& out, std::uint32_t id, std::string_view text) {
    append_element(out, id, Bytes(text.begin(), text.end()));
}

// The element identifiers used.
constexpr std::uint32_t ebml = 0x1A45DFA3, ebml_version = 0x4286, ebml_read_version = 0x42F7,
                        ebml_max_id_length = 0x42F2, ebml_max_size_length = 0x42F3,
                        doc_type = 0x4282, doc_type_version = 0x4287,
                        doc_type_read_version = 0x4285, segment = 0x18538067, info = 0x1549A966,
                        timestamp_scale = 0x2AD7B1, muxing_app = 0x4D80, writing_app = 0x5741,
                        tracks = 0x1654AE6B, track_entry = 0xAE, track_number = 0xD7,
                        track_uid = 0x73C5, track_type = 0x83, codec_id = 0x86, flag_lacing = 0x9C,
                        video = 0xE0, pixel_width = 0xB0, pixel_height = 0xBA,
                        colour_space = 0x2EB524, cluster = 0x1F43B675, cluster_timestamp = 0xE7,
                        simple_block = 0xA3, block_group = 0xA0, block = 0xA1,
                        block_duration = 0x9B, default_duration = 0x23E383;

// A block's own header: track 1 (a one-byte number), no offset from the cluster's time, and
// its flags (a simple block says it is a key frame; every uncompressed frame is one).
Bytes block_header(unsigned char flags) {
    return {0x81, 0x00, 0x00, flags};
}

}  // namespace

Bytes matroska_header(int width, int height, int frames_per_second) {
    Bytes out, header, information, track, picture, entries;
    append_unsigned(header, ebml_version, 1);
    append_unsigned(header, ebml_read_version, 1);
    append_unsigned(header, ebml_max_id_length, 4);
    append_unsigned(header, ebml_max_size_length, 8);
    append_text(header, doc_type, "matroska");
    append_unsigned(header, doc_type_version, 4);
    append_unsigned(header, doc_type_read_version, 2);
    append_element(out, ebml, header);
    // A segment of unknown size: all ones in the eight bytes' value.
    append_id(out, segment);
    out.insert(out.end(), {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    append_unsigned(information, timestamp_scale, 1000);  // nanoseconds a tick
    append_text(information, muxing_app, "zorblane");
    append_text(information, writing_app, "zorblane");
    append_element(out, info, information);
    append_unsigned(picture, pixel_width, static_cast<std::uint64_t>(width));
    append_unsigned(picture, pixel_height, static_cast<std::uint64_t>(height));
    // The four characters by which ffmpeg knows 8-bit pixels with a palette after them.
    append_element(picture, colour_space, {'P', 'A', 'L', 8});
    append_unsigned(track, track_number, 1);
    append_unsigned(track, track_uid, 1);
    append_unsigned(track, track_type, 1);  // video
    append_text(track, codec_id, "V_UNCOMPRESSED");
    append_unsigned(track, flag_lacing, 0);
    append_unsigned(track, default_duration,
                    static_cast<std::uint64_t>(1'000'000'000 / std::max(frames_per_second, 1)));
    append_element(track, video, picture);
    append_element(entries, track_entry, track);
    append_element(out, tracks, entries);
    return out;
}

Bytes matroska_frame_start(std::int64_t microseconds, std::size_t picture_bytes,
                           std::optional<std::int64_t> duration_microseconds) {
    Bytes time, contents;
    append_unsigned(time, cluster_timestamp, static_cast<std::uint64_t>(microseconds));
    Bytes blocks;
    if (duration_microseconds) {
        Bytes group, lasting, header = block_header(0x00);
        append_unsigned(lasting, block_duration,
                        static_cast<std::uint64_t>(*duration_microseconds));
        // The group holds the block (its header, then the picture the caller sends after these
        // bytes) last, so that the picture can follow: its duration comes first.
        group.insert(group.end(), lasting.begin(), lasting.end());
        append_id(group, block);
        append_size(group, header.size() + picture_bytes);
        group.insert(group.end(), header.begin(), header.end());
        append_id(blocks, block_group);
        append_size(blocks, group.size() + picture_bytes);
        blocks.insert(blocks.end(), group.begin(), group.end());
    } else {
        const Bytes header = block_header(0x80);
        append_id(blocks, simple_block);
        append_size(blocks, header.size() + picture_bytes);
        blocks.insert(blocks.end(), header.begin(), header.end());
    }
    Bytes out;
    append_id(out, cluster);
    append_size(out, time.size() + blocks.size() + picture_bytes);
    out.insert(out.end(), time.begin(), time.end());
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

}  // namespace zorblane
