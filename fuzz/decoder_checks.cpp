// SPDX-License-Identifier: GPL-2.0-or-later
// The checks every run of the key decoder and the answer parser must pass, whatever the bytes.
#include "decoder_checks.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/terminal/input/key_decoder.h"
#include "display/terminal/link/link_estimate.h"
#include "display/terminal/picture/picture_layout.h"
#include "display/terminal/probe/terminal_probe.h"

namespace zorblane {
namespace {

using Clock = KeyDecoder::Clock;

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "decoder check failed: %s\n", what);
        std::abort();
    }
}

// The reads a terminal's bytes come in, as the input says: each read is a header byte, then its
// bytes. The header's low six bits give the length: 1 to 60 bytes, or for the four highest
// values 4 to 16 KiB in steps of 4 KiB, the read's bytes repeated (so that long control strings
// are reached with short inputs, while most reads stay short and runs fast); its top two bits
// give the pause after it (0, 40, 80 or 120 ms: under and over the escape delay).
struct Read {
    std::string bytes;
    std::chrono::milliseconds pause;
};

std::vector<Read> reads_of(const std::uint8_t* data, std::size_t size) {
    std::vector<Read> reads;
    for (std::size_t at = 0; at < size;) {
        const std::uint8_t header = data[at++];
        const std::size_t code = header & 0x3F;
        const std::size_t length = code >= 60 ? (code - 59) * 4096 : code + 1;
        const std::size_t taken = std::min(length, size - at);
        Read read{std::string(reinterpret_cast<const char*>(data + at), taken),
                  std::chrono::milliseconds(40 * (header >> 6))};
        // A long read repeats its bytes: the input stays short, the sequence gets long.
        const std::string unit = read.bytes;
        while (read.bytes.size() < length && taken > 0)
            read.bytes.append(unit, 0, std::min(unit.size(), length - read.bytes.size()));
        reads.push_back(std::move(read));
        at += taken;
    }
    return reads;
}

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
    const std::vector<Read> reads = reads_of(data + 1, size - 1);
    std::string input;
    for (const Read& read : reads) input += read.bytes;
    const auto start = Clock::now();

    KeyDecoder whole;
    whole.feed(input, start);
    std::vector<std::string> whole_keys = drain(whole, start);

    // The same bytes split into the reads at the same instant give the same keys.
    KeyDecoder split;
    std::vector<std::string> split_keys;
    for (const Read& read : reads) {
        split.feed(read.bytes, start);
        for (auto& key : drain(split, start)) split_keys.push_back(key);
    }
    require(split_keys == whole_keys, "the keys do not depend on how the bytes were split");

    // With the pauses between reads anything may be settled early, but every byte is accounted
    // for, also while answers are due (when pieces may come slower).
    KeyDecoder paused;
    if (data[0] & 0x80) paused.expect_answers_until(start + std::chrono::seconds(2));
    auto now = start;
    for (const Read& read : reads) {
        paused.feed(read.bytes, now);
        now += read.pause;
        drain(paused, now);
    }
    now += KeyDecoder::sequence_timeout;
    drain(paused, now);
    now += KeyDecoder::sequence_timeout;
    drain(paused, now);
    require(!paused.pending(), "nothing is held back once the timeout has passed");
    require(paused.bytes_settled() == paused.bytes_fed(), "every byte is accounted for");

    // After whatever came before, a complete sequence is its key and nothing else.
    const Complete& sequence = complete_sequences[data[0] % std::size(complete_sequences)];
    now += std::chrono::seconds(2);
    paused.feed(sequence.bytes, now);
    const std::vector<std::string> keys = drain(paused, now);
    require(keys.size() == 1 && keys[0] == std::string(sequence.key, sequence.key_size),
            "a complete sequence gives its own key");
}

namespace {

void check_features(const TerminalFeatures& features) {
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

// A terminal played from the input on a clock of its own: its answers come at the times the
// reads' pauses say.
class ScriptedTerminal : public ProbeChannel {
  public:
    ScriptedTerminal(std::vector<Read> reads, Clock::time_point start)
        : reads_(std::move(reads)), now_(start), next_(start) {}
    bool write(std::string_view bytes) override {
        written_ += bytes;
        return true;
    }
    bool read(std::string& into, Clock::time_point deadline) override {
        require(deadline >= now_, "the probe waits for a time to come");
        if (next_read_ >= reads_.size() || next_ > deadline) {
            now_ = deadline;
            return true;
        }
        now_ = std::max(now_, next_);
        into += reads_[next_read_].bytes;
        read_ += reads_[next_read_].bytes;
        next_ += reads_[next_read_].pause;
        ++next_read_;
        return true;
    }
    Clock::time_point now() const override { return now_; }
    const std::string& written() const { return written_; }
    const std::string& bytes_read() const { return read_; }

  private:
    std::vector<Read> reads_;
    std::size_t next_read_ = 0;
    Clock::time_point now_, next_;
    std::string written_, read_;
};

}  // namespace

void check_terminal_answers(const std::uint8_t* data, std::size_t size) {
    KeyDecoder decoder;
    const auto now = Clock::now();
    decoder.feed(std::string(reinterpret_cast<const char*>(data), size), now);
    drain(decoder, now + KeyDecoder::sequence_timeout);
    TerminalEnvironment environment;
    environment.term = size % 2 ? "xterm-256color" : "linux";
    check_features(features_from(decoder.answers(), environment));
}

void check_probe(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    constexpr const char* terms[] = {"xterm-256color", "xterm-kitty", "linux",  "tmux-256color",
                                     "foot",           "dumb",        "screen", "vt340"};
    TerminalEnvironment environment;
    environment.term = terms[data[0] % std::size(terms)];
    // Inside tmux with passthrough on: the terminal outside is asked too.
    if (data[0] & 0x80) {
        environment.tmux = "/tmp/tmux-0/default,1,0";
        environment.tmux_pane =
            read_tmux_pane("1 1 1 1 0 on top 40 0 40 25 80 25 80 26 /dev/pts/1");
    }
    const auto start = Clock::now();
    const auto timeout = std::chrono::milliseconds(150);
    ScriptedTerminal terminal(reads_of(data + 1, size - 1), start);
    KeyDecoder probed;
    const TerminalFeatures features = probe_terminal(terminal, probed, environment, timeout);
    require(terminal.now() <= start + 2 * timeout + 2 * round_wait(timeout),
            "the probe ends by its deadlines: the first rounds' limit and the later rounds' waits");
    require(terminal.written().find(terminal_queries(environment)) == 0,
            "the probe asks its queries first");
    check_features(features);
    require(!features.passthrough || features.sixels, "a picture through tmux is sixels");

    // Within the deadline nothing is settled by time: what the probe read, at whatever times, is
    // read as it would be in one piece.
    KeyDecoder together;
    const std::string queries = terminal_queries(environment);
    int reports = 0;  // the start's cursor, and with UTF-8 the test character's
    for (std::size_t at = queries.find("\x1b[6n"); at != std::string::npos;
         at = queries.find("\x1b[6n", at + 1))
        ++reports;
    together.expect_cursor_positions_until(reports, KeyDecoder::Clock::time_point::max());
    together.feed(terminal.bytes_read(), start);
    together.expect_cursor_position(false);
    const TerminalAnswers& split = probed.answers();
    const TerminalAnswers& whole = together.answers();
    require(split.device_attributes == whole.device_attributes &&
                split.device_attributes_answers == whole.device_attributes_answers &&
                split.cell_width == whole.cell_width && split.cell_height == whole.cell_height &&
                split.kitty_graphics == whole.kitty_graphics && split.version == whole.version,
            "the answers do not depend on when their pieces came");
    // Once every answer the probe awaited is in or past its deadline (a lone ESC waits for them):
    // the late window from the last round, and the time answers still coming add to it.
    const auto later = start + std::chrono::seconds(10);
    require(drain(probed, later) == drain(together, later),
            "the keys typed during the probe do not depend on when they came");
}

}  // namespace zorblane
