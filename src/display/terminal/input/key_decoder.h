// SPDX-License-Identifier: GPL-2.0-or-later
// Turns the bytes a terminal sends into the PC's key texts, and picks out the terminal's answers
// to capability queries so that they never reach the program as keys.
//
// Keys: a character is its code (UTF-8 becomes the code page 437 code where one exists, DEL
// becomes Backspace 8); cursor, editing and function keys in the xterm, VTE, kitty and Linux
// console encodings become code 0 and the PC scan code, modifiers included. A lone Escape byte is
// settled as the Escape key once no further byte has come for the escape delay; a complete
// sequence never yields Escape. Sequences that mean nothing here are swallowed whole, however
// long: one that outgrows its limit is dropped up to its end, whatever length that comes at.
// Each byte is looked at a bounded number of times, however the input is split into reads.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/terminal/input/terminal_answers.h"

namespace zorblane {

class KeyDecoder {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds escape_delay{50};
    // An unfinished sequence (other than a lone Escape or a two-byte Alt key) is dropped after
    // this.
    static constexpr std::chrono::milliseconds sequence_timeout{300};
    // A control string (DCS, OSC, APC) or a control sequence longer than its limit is no answer
    // and no key: it is dropped, up to its end.
    static constexpr std::size_t max_string_length = 65536;
    static constexpr std::size_t max_sequence_length = 4096;
    struct Limits {
        std::size_t string_length = max_string_length;
        std::size_t sequence_length = max_sequence_length;
    };
    // While answers are due, each answer read gives them at least this much longer: a relay that
    // passes answers on a byte at a time takes over a second for the longest.
    static constexpr std::chrono::seconds answers_flowing{2};

    KeyDecoder() = default;
    // Smaller limits reach the dropping of over-long sequences with few bytes (the fuzz targets).
    explicit KeyDecoder(Limits limits) : limits_(limits) {}

    void feed(std::string_view bytes, Clock::time_point now);
    // Until then an unfinished sequence waits for its rest however long the pause between reads:
    // the start-up queries' answers may come split over a slow link.
    void hold_sequences_until(Clock::time_point until) { hold_until_ = until; }
    // Until then answers are due (to queries sent while the program runs): an unfinished
    // sequence longer than an Alt key survives a pause up to the sequence timeout, where
    // otherwise new bytes after the escape delay settle it.
    void expect_answers_until(Clock::time_point until) { expect_until_ = until; }
    // A query was sent that ends with the primary device attributes query, whose answer may come
    // until deadline. Until it has come (or the deadline passed) an unfinished sequence waits for
    // its rest through pauses up to the sequence timeout, and a lone ESC is no Escape key until a
    // byte follows that cannot continue an answer, so that no answer, late, split or slow,
    // becomes keys, while a key typed meanwhile is still a key.
    void await_answer(Clock::time_point deadline);
    // The answers awaited and the cursor reports due are taken as lost by now: a terminal that
    // was silent to the start-up queries, or answered all but the device attributes, answers
    // no more of them, and a lone ESC need not wait for them.
    void give_up_answers(Clock::time_point now);
    // Whether an awaited answer has neither come nor passed its deadline.
    bool answers_due(Clock::time_point now) const { return !due_.empty() && due_.back() > now; }
    // How many answers were awaited in all.
    int answers_awaited() const { return answers_awaited_; }
    // When the latest device attributes answer was read.
    Clock::time_point answer_time() const { return answer_time_; }
    // The next key, if one is complete; settles a lone Escape whose delay has passed.
    std::optional<std::string> next_key(Clock::time_point now);

    const TerminalAnswers& answers() const { return answers_; }
    // The next CSI row ; column R is the answer to a cursor position query, not Shift+F3 and
    // the like, which share its form.
    void expect_cursor_position(bool due = true) { answers_.cursor_position_due = due ? 1 : 0; }
    // The same for count reports, until they come or the time passes: a late report is no key
    // either.
    void expect_cursor_positions_until(int count, Clock::time_point until) {
        answers_.cursor_position_due = count;
        cursor_due_until_ = until;
    }
    // Whether bytes are held back waiting for the rest of a sequence.
    bool pending() const { return head_ < bytes_.size() || dropping_ != Dropping::nothing; }
    // Bytes fed, and bytes that became keys, answers or swallowed sequences; equal when nothing
    // is pending.
    std::size_t bytes_fed() const { return bytes_fed_; }
    std::size_t bytes_settled() const { return bytes_settled_; }

  private:
    enum class Parse { complete, incomplete };
    // What an over-long sequence being dropped ends with.
    enum class Dropping { nothing, control_sequence, control_string, operating_system_command };
    std::string_view rest() const { return std::string_view(bytes_).substr(head_); }
    void drop_long_sequence();
    void decode(Clock::time_point now);
    Parse decode_one();
    Parse decode_escape();
    Parse decode_csi(std::size_t start);
    void interpret(const ControlSequence& sequence);
    Parse decode_ss3();
    Parse decode_string();
    Parse decode_utf8();
    void settle_timed_out();
    // Whether what is held back may be settled by time now, as next comes or with none.
    bool may_settle(Clock::time_point now, std::optional<char> next) const;
    // An answer was read: the answers due are given more time.
    void answer_read();
    // Takes the answers due as come or lost, and the cursor report as no longer due, by now.
    void take_due(Clock::time_point now);
    void consume(std::size_t count);
    void key(std::string text) { keys_.push_back(std::move(text)); }

    Limits limits_;
    std::string bytes_;
    std::size_t head_ = 0;     // bytes_ before this are settled
    std::size_t scanned_ = 0;  // of the unfinished sequence at head_, bytes known to hold no end
    Dropping dropping_ = Dropping::nothing;
    Clock::time_point hold_until_{};
    Clock::time_point expect_until_{};
    std::deque<Clock::time_point> due_;  // the deadlines of answers awaited, oldest first
    int answers_counted_ = 0;            // device attributes answers taken off due_
    int answers_awaited_ = 0;
    // A lone ESC held back while answers are due: until this many are counted, or the time.
    struct EscapeHold {
        int answers;
        Clock::time_point until;
    };
    std::optional<EscapeHold> escape_hold_;
    Clock::time_point answer_time_{};
    Clock::time_point cursor_due_until_ = Clock::time_point::max();
    std::deque<std::string> keys_;
    TerminalAnswers answers_;
    Clock::time_point last_byte_{};
    std::size_t bytes_fed_ = 0;
    std::size_t bytes_settled_ = 0;
};

}  // namespace zorblane
