// SPDX-License-Identifier: GPL-2.0-or-later
// The checks every run of the key decoder and the answer parser must pass, whatever the bytes.
#include "decoder_checks.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/common/utf8.h"
#include "display/terminal/input/key_decoder.h"
#include "display/terminal/link/link_estimate.h"
#include "display/terminal/picture/picture_layout.h"
#include "display/terminal/probe/terminal_probe.h"
#include "screen/code_page_437.h"

namespace zorblane {
namespace {

using Clock = KeyDecoder::Clock;

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "decoder check failed: %s\n", what);
        std::abort();
    }
}

// The decoder as the targets run it: its limits small, so that over-long sequences and strings
// (dropped up to their end) are reached with inputs of a few hundred bytes rather than 64 KiB;
// the code that drops them is the same whatever the limits.
constexpr KeyDecoder::Limits small_limits{.string_length = 128, .sequence_length = 32};

// What all the reads of one input come to at most: a run looks at each byte a bounded number
// of times, and a longer input would only make runs slower, not reach more.
constexpr std::size_t max_input_bytes = 2048;

// The reads a terminal's bytes come in, as the input says: each read is a header byte, then its
// bytes. The header's low six bits give the length: 1 to 60 bytes, or for the four highest
// values 128 to 512 bytes in steps of 128, the read's bytes repeated (so that strings beyond
// the limits are reached with short inputs, while most reads stay short and runs fast); its top
// two bits give the pause after it (0, 40, 80 or 120 ms: under and over the escape delay).
struct Read {
    std::string bytes;
    std::chrono::milliseconds pause;
};

std::vector<Read> reads_of(const std::uint8_t* data, std::size_t size) {
    std::vector<Read> reads;
    std::size_t total = 0;
    for (std::size_t at = 0; at < size && total < max_input_bytes;) {
        const std::uint8_t header = data[at++];
        const std::size_t code = header & 0x3F;
        const std::size_t length =
            std::min(code >= 60 ? (code - 59) * 128 : code + 1, max_input_bytes - total);
        const std::size_t taken = std::min(length, size - at);
        Read read{std::string(reinterpret_cast<const char*>(data + at), taken),
                  std::chrono::milliseconds(40 * (header >> 6))};
        // A long read repeats its bytes: the input stays short, the sequence gets long.
        const std::string unit = read.bytes;
        while (read.bytes.size() < length && taken > 0)
            read.bytes.append(unit, 0, std::min(unit.size(), length - read.bytes.size()));
        total += read.bytes.size();
        reads.push_back(std::move(read));
        at += taken;
    }
    return reads;
}

// No key the bytes did not type: a digit only from bytes with a digit, Escape and every key of
// code 0 (cursor, function and Alt keys) only from bytes with an ESC, a character of the code
// page's upper half only from its well-formed UTF-8 among them, and any other character from
// its own byte (Backspace from DEL) or a sequence. So bytes 80-FF that hold no well-formed
// character give no key at all. Each distinct key is looked for once, so that the check stays
// linear however many keys come.
class TypedKeys {
  public:
    explicit TypedKeys(std::string_view input)
        : input_(input),
          escape_(input.find('\x1b') != std::string_view::npos),
          digit_(input.find_first_of("0123456789") != std::string_view::npos) {}

    bool typed(const std::string& key) {
        if (key.size() != 1) return escape_;
        const auto code = static_cast<unsigned char>(key[0]);
        if (code == 0x1B) return escape_;
        if (code >= '0' && code <= '9') return digit_;
        signed char& known = known_[code];
        if (known == unknown) known = look_for(code) ? 1 : 0;
        return known == 1;
    }

  private:
    static constexpr signed char unknown = -1;

    bool look_for(unsigned char code) const {
        if (code < 0x80) {
            return escape_ || input_.find(static_cast<char>(code)) != std::string_view::npos ||
                   (code == '\b' && input_.find('\x7f') != std::string_view::npos);
        }
        std::string encoded;
        append_utf8(cp437_to_unicode(code), encoded);
        return input_.find(encoded) != std::string_view::npos;
    }

    std::string_view input_;
    bool escape_, digit_;
    std::array<signed char, 256> known_ = [] {
        std::array<signed char, 256> all{};
        all.fill(unknown);
        return all;
    }();
};

void require_typed(std::string_view input, const std::vector<std::string>& keys) {
    TypedKeys typed(input);
    for (const std::string& key : keys) require(typed.typed(key), "no key the bytes did not type");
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

    KeyDecoder whole(small_limits);
    whole.feed(input, start);
    std::vector<std::string> whole_keys = drain(whole, start);
    require_typed(input, whole_keys);

    // The same bytes split into the reads at the same instant give the same keys.
    KeyDecoder split(small_limits);
    std::vector<std::string> split_keys;
    for (const Read& read : reads) {
        split.feed(read.bytes, start);
        for (auto& key : drain(split, start)) split_keys.push_back(key);
    }
    require(split_keys == whole_keys, "the keys do not depend on how the bytes were split");

    // With the pauses between reads anything may be settled early, but every byte is accounted
    // for, also while answers are due (when pieces may come slower).
    KeyDecoder paused(small_limits);
    if (data[0] & 0x80) paused.expect_answers_until(start + std::chrono::seconds(2));
    auto now = start;
    std::vector<std::string> paused_keys;
    auto drain_paused = [&] {
        for (auto& key : drain(paused, now)) paused_keys.push_back(std::move(key));
    };
    for (const Read& read : reads) {
        paused.feed(read.bytes, now);
        now += read.pause;
        drain_paused();
    }
    now += KeyDecoder::sequence_timeout;
    drain_paused();
    now += KeyDecoder::sequence_timeout;
    drain_paused();
    require_typed(input, paused_keys);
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
    auto within = [](int value) { return value >= 0 && value <= max_answered_size; };
    require(within(features.cursor_row) && within(features.cursor_column),
            "the cursor stands where a terminal can have it");
    require(
        within(features.largest_sixel_image.width) && within(features.largest_sixel_image.height),
        "the largest sixel image is one a terminal can have");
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
    KeyDecoder decoder(small_limits);
    const auto now = Clock::now();
    const std::string_view input(reinterpret_cast<const char*>(data),
                                 std::min(size, max_input_bytes));
    decoder.feed(input, now);
    require_typed(input, drain(decoder, now + KeyDecoder::sequence_timeout));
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
    KeyDecoder probed(small_limits);
    const TerminalFeatures features = probe_terminal(terminal, probed, environment, timeout);
    require(terminal.now() <= start + 2 * timeout + 2 * round_wait(timeout),
            "the probe ends by its deadlines: the first rounds' limit and the later rounds' waits");
    require(terminal.written().find(terminal_queries(environment)) == 0,
            "the probe asks its queries first");
    check_features(features);
    require(!features.passthrough || features.sixels, "a picture through tmux is sixels");

    // Within the deadline nothing is settled by time: what the probe read, at whatever times, is
    // read as it would be in one piece.
    KeyDecoder together(small_limits);
    together.expect_cursor_positions_until(cursor_reports_asked(terminal_queries(environment)),
                                           KeyDecoder::Clock::time_point::max());
    together.feed(terminal.bytes_read(), start);
    together.expect_cursor_position(false);
    const TerminalAnswers& split = probed.answers();
    const TerminalAnswers& whole = together.answers();
    require(split.device_attributes == whole.device_attributes &&
                split.device_attributes_answers == whole.device_attributes_answers &&
                split.cell_width == whole.cell_width && split.cell_height == whole.cell_height &&
                split.kitty_graphics == whole.kitty_graphics && split.version == whole.version,
            "the answers do not depend on when their pieces came");
    // Past every answer's deadline: a round answered early (by answers that came before its
    // queries) is awaited to its end, holding back a lone ESC that might begin its answer.
    const auto later = terminal.now() + late_answer_window + KeyDecoder::answers_flowing;
    const std::vector<std::string> keys = drain(probed, later);
    require(keys == drain(together, later),
            "the keys typed during the probe do not depend on when they came");
    require_typed(terminal.bytes_read(), keys);
}

}  // namespace zorblane
