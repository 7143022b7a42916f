// SPDX-License-Identifier: GPL-2.0-or-later
// The checks every run of the key decoder and the answer parser must pass, whatever the bytes.
#include "decoder_checks.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/terminal/key_decoder.h"
#include "display/terminal/picture_layout.h"
#include "display/terminal/terminal_features.h"

namespace zorblane {
namespace {

using Clock = KeyDecoder::Clock;

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "decoder check failed: %s\n", what);
        std::abort();
    }
}

// A small generator seeded from the input, so that a crash reproduces from its file.
struct Random {
    std::uint32_t state;
    std::uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

std::vector<std::string> drain(KeyDecoder& decoder, Clock::time_point now) {
    std::vector<std::string> keys;
    while (auto key = decoder.next_key(now)) {
        require(!key->empty() && key->size() <= 2, "a key is one or two characters");
        require(key->size() == 1 || (*key)[0] == '\0', "a two-character key starts with code 0");
        keys.push_back(*key);
    }
    return keys;
}

struct Complete {
    const char* bytes;
    const char* key;
    std::size_t key_size;
};
constexpr Complete complete_sequences[] = {
    {"\x1b[A", "\0H", 2},      {"\x1bOP", "\0;", 2},    {"\x1b[1;5C", "\0t", 2},
    {"\x1b[24~", "\0\x86", 2}, {"\x1b[27u", "\x1b", 1}, {"\x1b[99;5u", "\x03", 1},
    {"\x1b[3~", "\0S", 2},     {"\x1b[[A", "\0;", 2},
};

}  // namespace

void check_key_decoder(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    Random random{data[0]};
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto start = Clock::now();

    KeyDecoder whole;
    whole.feed(input, start);
    std::vector<std::string> whole_keys = drain(whole, start);

    // The same bytes split into reads at the same instant give the same keys.
    KeyDecoder split;
    std::vector<std::string> split_keys;
    for (std::size_t at = 0; at < input.size();) {
        const std::size_t length = std::min<std::size_t>(1 + random.next() % 16, input.size() - at);
        split.feed(input.substr(at, length), start);
        for (auto& key : drain(split, start)) split_keys.push_back(key);
        at += length;
    }
    require(split_keys == whole_keys, "the keys do not depend on how the bytes were split");

    // With pauses between reads anything may be settled early, but every byte is accounted for.
    KeyDecoder paused;
    auto now = start;
    for (std::size_t at = 0; at < input.size();) {
        const std::size_t length = std::min<std::size_t>(1 + random.next() % 16, input.size() - at);
        paused.feed(input.substr(at, length), now);
        now += std::chrono::milliseconds(random.next() % 120);
        drain(paused, now);
        at += length;
    }
    now += KeyDecoder::sequence_timeout;
    drain(paused, now);
    require(!paused.pending(), "nothing is held back once the timeout has passed");
    require(paused.bytes_settled() == paused.bytes_fed(), "every byte is accounted for");

    // After whatever came before, a complete sequence is its key and nothing else.
    const Complete& sequence = complete_sequences[data[0] % std::size(complete_sequences)];
    now += KeyDecoder::sequence_timeout;
    paused.feed(sequence.bytes, now);
    const std::vector<std::string> keys = drain(paused, now);
    require(keys.size() == 1 && keys[0] == std::string(sequence.key, sequence.key_size),
            "a complete sequence gives its own key");
}

void check_terminal_answers(const std::uint8_t* data, std::size_t size) {
    KeyDecoder decoder;
    const auto now = Clock::now();
    decoder.feed(std::string(reinterpret_cast<const char*>(data), size), now);
    drain(decoder, now + KeyDecoder::sequence_timeout);
    TerminalEnvironment environment;
    environment.term = size % 2 ? "xterm-256color" : "linux";
    const TerminalFeatures features = features_from(decoder.answers(), environment);
    require(features.cell.width >= 0 && features.cell.width <= max_cell_pixels,
            "cell width within bounds");
    require(features.cell.height >= 0 && features.cell.height <= max_cell_pixels,
            "cell height within bounds");
    for (auto [columns, rows] : {std::pair{80, 25}, std::pair{1, 1}, std::pair{500, 200}}) {
        const PictureLayout layout = lay_out_picture(columns, rows, features.cell, 1);
        require(layout.columns >= 1 && layout.columns <= columns, "the picture fits across");
        require(layout.rows >= 1 && layout.rows <= rows, "the picture fits down");
        require(layout.pixel_width > 0 && layout.pixel_height > 0, "the picture has pixels");
    }
}

}  // namespace zorblane
