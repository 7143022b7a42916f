// SPDX-License-Identifier: GPL-2.0-or-later
// Turning a terminal's bytes into PC key texts: the xterm, VTE, kitty and Linux console
// sequences, a lone Escape told apart by time, and the answers to the start-up queries kept
// out of the keys.
#include "display/terminal/input/key_decoder.h"

#include <algorithm>
#include <array>

#include "display/terminal/input/utf8_sequence.h"
#include "screen/code_page_437.h"
#include "screen/pc_keys.h"

namespace zorblane {
namespace {

constexpr char escape = 0x1B;

// Modifier parameter m of xterm-style sequences: m - 1 has Shift 1, Alt 2, Ctrl 4.
KeyModifiers modifiers_from(int parameter) {
    const int bits = parameter > 1 ? parameter - 1 : 0;
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
}

// The keys both CSI and SS3 end with a letter for: cursor keys, Home, End and F1-F4.
std::optional<std::string> letter_key(char letter, KeyModifiers modifiers) {
    switch (letter) {
        case 'A':
            return pc_key(PcKey::up, modifiers);
        case 'B':
            return pc_key(PcKey::down, modifiers);
        case 'C':
            return pc_key(PcKey::right, modifiers);
        case 'D':
            return pc_key(PcKey::left, modifiers);
        case 'H':
            return pc_key(PcKey::home, modifiers);
        case 'F':
            return pc_key(PcKey::end, modifiers);
        case 'P':
            return function_key(1, modifiers);
        case 'Q':
            return function_key(2, modifiers);
        case 'R':
            return function_key(3, modifiers);
        case 'S':
            return function_key(4, modifiers);
        default:
            return std::nullopt;
    }
}

// A plain character as the PC keyboard gives it.
std::string byte_key(unsigned char byte) {
    if (byte == 0x7F) return std::string(1, '\b');
    return std::string(1, static_cast<char>(byte));
}

// A kitty keyboard protocol key: CSI code ; modifiers u, mapped as the window's and the page's
// keys are.
std::optional<std::string> kitty_key(int code, KeyModifiers modifiers) {
    switch (code) {
        case 27:
            return control_key(ControlKey::escape, modifiers);
        case 13:
            return control_key(ControlKey::enter, modifiers);
        case 9:
            return control_key(ControlKey::tab, modifiers);
        case 127:
            return control_key(ControlKey::backspace, modifiers);
        default:
            break;
    }
    if (code < 32 || code > 126) return std::nullopt;  // keypad and other functional keys
    std::string text = character_key(static_cast<unsigned char>(code), modifiers);
    if (text.empty()) return std::nullopt;
    return text;
}

// ESC and a byte: Alt with the key that typed the byte. A control byte other than Tab, Enter
// and Backspace is Ctrl+Alt with its letter, which the PC reports as Alt with the letter.
std::string escape_prefixed(unsigned char byte) {
    if (byte == 0x7F || byte == '\b') return control_key(ControlKey::backspace, {.alt = true});
    if (byte == '\t') return control_key(ControlKey::tab, {.alt = true});
    if (byte == '\r') return control_key(ControlKey::enter, {.alt = true});
    if (byte >= 1 && byte <= 26)
        return character_key(static_cast<unsigned char>('a' + byte - 1),
                             {.alt = true, .control = true});
    return character_key(byte, {.alt = true});
}

// The key a control sequence stands for, if any: cursor, editing and function keys with their
// modifiers in the xterm and VTE encodings, and kitty's CSI u keys.
std::optional<std::string> key_of(const ControlSequence& sequence) {
    if (sequence.marker != '\0' || !sequence.intermediates.empty()) return std::nullopt;
    // kitty's eight modifier bits make 256 the largest parameter; beyond it is garbage.
    if (sequence.parameter(1, 1) > 256) return std::nullopt;
    const KeyModifiers modifiers = modifiers_from(sequence.parameter(1, 1));
    if (auto text = letter_key(sequence.final_byte, modifiers)) return text;
    switch (sequence.final_byte) {
        case 'Z':
            return extended_key(15);  // Shift+Tab
        case 'u':
            return kitty_key(sequence.parameter(0, 0), modifiers);
        case '~': {
            // CSI n ~ for n = 1 to 8: Home, Insert, Delete, End, PgUp, PgDn, Home, End.
            constexpr PcKey tilde_keys[] = {PcKey::home, PcKey::insert,  PcKey::del,
                                            PcKey::end,  PcKey::page_up, PcKey::page_down,
                                            PcKey::home, PcKey::end};
            const int number = sequence.parameter(0, 0);
            if (number >= 1 && number <= 8) return pc_key(tilde_keys[number - 1], modifiers);
            if (number >= 11 && number <= 15) return function_key(number - 10, modifiers);
            if (number >= 17 && number <= 21) return function_key(number - 11, modifiers);
            if (number == 23 || number == 24) return function_key(number - 12, modifiers);
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, Clock::time_point now) {
    if (bytes.empty()) return;
    // A terminal sends a sequence in one go: one still unfinished when the next read comes after
    // the escape delay was a lone Escape, an Alt key or garbage, and must not swallow new keys.
    // Answers due, or a long string being dropped, may come in slower pieces.
    take_due(now);
    if (pending() && may_settle(now, bytes.front())) settle_timed_out();
    bytes_ += bytes;
    bytes_fed_ += bytes.size();
    last_byte_ = now;
    decode(now);
}

void KeyDecoder::await_answer(Clock::time_point deadline) {
    // Deadlines follow one another: an answer due later than a later query's is due by then.
    if (!due_.empty()) deadline = std::max(deadline, due_.back());
    due_.push_back(deadline);
    ++answers_awaited_;
}

void KeyDecoder::give_up_answers(Clock::time_point now) {
    for (Clock::time_point& deadline : due_) deadline = std::min(deadline, now);
    if (answers_.cursor_position_due) cursor_due_until_ = std::min(cursor_due_until_, now);
    take_due(now);
}

void KeyDecoder::answer_read() {
    // Answers still coming (over a relay that passes them a byte at a time) keep those due, the
    // cursor report among them, from being given up while the rest is on its way.
    const Clock::time_point extended = last_byte_ + answers_flowing;
    for (Clock::time_point& deadline : due_) deadline = std::max(deadline, extended);
    if (answers_.cursor_position_due && cursor_due_until_ != Clock::time_point::max())
        cursor_due_until_ = std::max(cursor_due_until_, extended);
}

void KeyDecoder::take_due(Clock::time_point now) {
    // Answers come in order: each one counted answers the oldest query awaited, and one not come
    // by its deadline is lost.
    for (; answers_counted_ < answers_.device_attributes_answers; ++answers_counted_) {
        if (!due_.empty()) due_.pop_front();
    }
    while (!due_.empty() && due_.front() <= now) due_.pop_front();
    if (answers_.cursor_position_due && now >= cursor_due_until_) {
        answers_.cursor_position_due = 0;
        cursor_due_until_ = Clock::time_point::max();
    }
}

bool KeyDecoder::may_settle(Clock::time_point now, std::optional<char> next) const {
    if (now < hold_until_) return false;
    const auto waited = now - last_byte_;
    const std::string_view held = rest();
    if (dropping_ == Dropping::nothing && held.size() <= 2) {
        // A lone ESC (or ESC and a byte that begins a sequence) is the Escape key (or an Alt
        // key) after the escape delay. While an answer is due it may be the answer's beginning,
        // split from it by the link: it is a key only once a byte that cannot continue an answer
        // follows it, or no answer is due any more.
        if (!answers_due(now)) return waited >= escape_delay;
        // Only the answers due when it came count: frames sent since must not keep a real
        // Escape waiting.
        if (escape_hold_ &&
            (answers_counted_ >= escape_hold_->answers || now >= escape_hold_->until))
            return waited >= escape_delay;
        if (!next || waited < escape_delay) return false;
        const bool answer_begins = held.size() == 1
                                       ? *next == '[' || *next == 'P' || *next == '_'
                                       : held[1] == '[' || held[1] == 'P' || held[1] == '_';
        return !answer_begins;
    }
    // A terminal sends a longer sequence in one go: one still unfinished when new bytes come
    // after the escape delay was garbage, and must not swallow them. Answers due, or a long
    // string being dropped, may come in slower pieces.
    const bool slow_pieces =
        dropping_ != Dropping::nothing || now < expect_until_ || answers_due(now);
    return waited >= (next && !slow_pieces ? Clock::duration(escape_delay)
                                           : Clock::duration(sequence_timeout));
}

std::optional<std::string> KeyDecoder::next_key(Clock::time_point now) {
    decode(now);
    if (keys_.empty()) return std::nullopt;
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

void KeyDecoder::consume(std::size_t count) {
    escape_hold_.reset();
    head_ += count;
    bytes_settled_ += count;
    scanned_ = 0;
    if (head_ == bytes_.size()) {
        bytes_.clear();
        head_ = 0;
    } else if (head_ > 4096 && head_ > bytes_.size() / 2) {  // amortised: each byte moves once
        bytes_.erase(0, head_);
        head_ = 0;
    }
}

void KeyDecoder::decode(Clock::time_point now) {
    while (true) {
        take_due(now);
        if (dropping_ != Dropping::nothing) {
            drop_long_sequence();
            if (dropping_ != Dropping::nothing) {
                // Its end never came: the next bytes are new.
                if (may_settle(now, std::nullopt)) settle_timed_out();
                return;
            }
        }
        if (head_ >= bytes_.size()) return;
        if (decode_one() == Parse::incomplete) {
            if (!escape_hold_ && bytes_.size() - head_ <= 2 && answers_due(now))
                escape_hold_ =
                    EscapeHold{answers_counted_ + static_cast<int>(due_.size()), due_.back()};
            if (may_settle(now, std::nullopt)) {
                settle_timed_out();
                continue;
            }
            return;
        }
    }
}

// Drops the rest of an over-long sequence up to its end, keeping a final ESC that may begin the
// string terminator.
void KeyDecoder::drop_long_sequence() {
    const std::string_view bytes = rest();
    if (dropping_ == Dropping::control_sequence) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            const auto byte = static_cast<unsigned char>(bytes[at]);
            if (byte < 0x20 || byte > 0x3F) break;
            ++at;
        }
        if (at < bytes.size()) {
            const auto byte = static_cast<unsigned char>(bytes[at]);
            if (byte >= 0x40 && byte <= 0x7E) ++at;  // its final byte; another byte is kept
            dropping_ = Dropping::nothing;
        }
        consume(at);
        return;
    }
    const bool bell_ends = dropping_ == Dropping::operating_system_command;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bell_ends && bytes[at] == '\a') {
            dropping_ = Dropping::nothing;
            consume(at + 1);
            return;
        }
        if (bytes[at] != escape) continue;
        if (at + 1 >= bytes.size()) {
            consume(at);
            return;
        }
        if (bytes[at + 1] == '\\') {
            dropping_ = Dropping::nothing;
            consume(at + 2);
            return;
        }
    }
    consume(bytes.size());
}

// An unfinished sequence whose rest never came: a lone ESC is the Escape key, ESC and one
// character an Alt key (Alt+[ and Alt+O look like sequence starts), anything longer is dropped.
void KeyDecoder::settle_timed_out() {
    const std::string_view bytes = rest();
    if (dropping_ == Dropping::nothing) {
        if (bytes.size() == 1 && bytes[0] == escape) {
            key(std::string(1, escape));
        } else if (bytes.size() == 2 && bytes[0] == escape) {
            key(escape_prefixed(static_cast<unsigned char>(bytes[1])));
        }
    }
    dropping_ = Dropping::nothing;
    consume(bytes.size());
}

KeyDecoder::Parse KeyDecoder::decode_one() {
    const auto byte = static_cast<unsigned char>(bytes_[head_]);
    if (byte == escape) return decode_escape();
    if (byte >= 0x80) return decode_utf8();
    key(byte_key(byte));
    consume(1);
    return Parse::complete;
}

KeyDecoder::Parse KeyDecoder::decode_escape() {
    if (rest().size() < 2) return Parse::incomplete;
    const auto next = static_cast<unsigned char>(rest()[1]);
    switch (next) {
        case '[':
            return decode_csi(2);
        case 'O':
            return decode_ss3();
        case 'P':  // DCS
        case ']':  // OSC
        case '_':  // APC
        case '^':  // PM
        case 'X':  // SOS
            return decode_string();
        case escape:
            // Escape pressed twice, or Escape before a sequence: the first is the key.
            key(std::string(1, escape));
            consume(1);
            return Parse::complete;
        default:
            if (next >= 0x80) {  // Escape, then a character that is not part of any sequence
                key(std::string(1, escape));
                consume(1);
                return Parse::complete;
            }
            key(escape_prefixed(next));
            consume(2);
            return Parse::complete;
    }
}

KeyDecoder::Parse KeyDecoder::decode_csi(std::size_t start) {
    const std::string_view bytes = rest();
    // The Linux console's F1-F5: ESC [ [ A-E.
    if (bytes.size() > start && bytes[start] == '[') {
        if (bytes.size() < start + 2) return Parse::incomplete;
        const char final_byte = bytes[start + 1];
        if (final_byte >= 'A' && final_byte <= 'E') key(function_key(final_byte - 'A' + 1, {}));
        consume(start + 2);
        return Parse::complete;
    }
    const ScannedSequence scanned = scan_control_sequence(bytes, start, std::max(start, scanned_));
    switch (scanned.scan) {
        case Scan::incomplete:
            if (bytes.size() > limits_.sequence_length) {
                dropping_ = Dropping::control_sequence;
                consume(bytes.size());
                return Parse::complete;
            }
            scanned_ = bytes.size();
            return Parse::incomplete;
        case Scan::not_a_sequence:
            // Not a sequence after all: drop what came so far, keep the stray byte for later.
            consume(scanned.length);
            return Parse::complete;
        case Scan::complete:
            // However it came, a sequence over the limit means nothing.
            if (scanned.length <= limits_.sequence_length) interpret(scanned.sequence);
            consume(scanned.length);
            return Parse::complete;
    }
    return Parse::complete;
}

// A whole control sequence: an answer to a start-up query, or a key; anything else is
// swallowed (focus reports, the keypad's centre key and the like).
void KeyDecoder::interpret(const ControlSequence& sequence) {
    const int answered = answers_.device_attributes_answers;
    if (read_answer(sequence, answers_)) {
        if (answers_.device_attributes_answers != answered) answer_time_ = last_byte_;
        answer_read();
        return;
    }
    if (auto text = key_of(sequence)) key(*text);
}

KeyDecoder::Parse KeyDecoder::decode_ss3() {
    // ESC O, optionally a modifier digit (older terminals), then the key's letter.
    const std::string_view bytes = rest();
    std::size_t at = 2;
    int modifier = 1;
    if (at < bytes.size() && bytes[at] >= '1' && bytes[at] <= '9') modifier = bytes[at++] - '0';
    if (at >= bytes.size()) return Parse::incomplete;
    const KeyModifiers modifiers = modifiers_from(modifier);
    if (auto text = letter_key(bytes[at], modifiers)) {
        key(*text);
    } else if (bytes[at] == 'M') {
        key("\r");  // keypad Enter
    }
    consume(at + 1);
    return Parse::complete;
}

// A control string (DCS, OSC, APC, PM, SOS) runs to the string terminator ESC \ or, for OSC, BEL.
// Kitty's graphics answers come this way: ESC _ G ... ; OK ESC \. The scan goes on where the
// last read's left off.
KeyDecoder::Parse KeyDecoder::decode_string() {
    const std::string_view bytes = rest();
    const char kind = bytes[1];
    for (std::size_t at = std::max<std::size_t>(2, scanned_); at < bytes.size(); ++at) {
        const bool bell_end = bytes[at] == '\a' && kind == ']';
        if (bytes[at] == escape && at + 1 >= bytes.size()) {
            scanned_ = at;
            return Parse::incomplete;
        }
        const bool st_end = bytes[at] == escape && bytes[at + 1] == '\\';
        if (bell_end || st_end) {
            if (at <= limits_.string_length &&
                read_string_answer(kind, bytes.substr(2, at - 2), answers_))
                answer_read();
            consume(at + (st_end ? 2 : 1));
            return Parse::complete;
        }
    }
    if (bytes.size() > limits_.string_length + 1) {  // no answer is this long: dropped to its end
        dropping_ = kind == ']' ? Dropping::operating_system_command : Dropping::control_string;
        consume(bytes.size());
        return Parse::complete;
    }
    scanned_ = bytes.size();
    return Parse::incomplete;
}

// A character beyond ASCII: the code page 437 code of its upper half where one exists, else
// nothing. The pictures the code page draws for control codes and DEL (a smiley, a note, an
// arrow, a house) are no keys: as codes they would be Ctrl+A, Enter, Escape and the like. A
// broken or ill-formed sequence (overlong, a surrogate, above U+10FFFF) is dropped, never a key.
KeyDecoder::Parse KeyDecoder::decode_utf8() {
    const Utf8Sequence scanned = scan_utf8(rest());
    if (scanned.scan == Utf8Scan::incomplete) return Parse::incomplete;
    if (scanned.scan == Utf8Scan::character) {
        if (auto code = unicode_to_cp437(scanned.character); code && *code >= 0x80)
            key(std::string(1, static_cast<char>(*code)));
    }
    consume(scanned.length);
    return Parse::complete;
}

}  // namespace zorblane
