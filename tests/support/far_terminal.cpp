// SPDX-License-Identifier: GPL-2.0-or-later
// The far terminal's answers, as the real emulators gave them to the same queries (xterm 379 on
// its own and as a VT340, kitty 0.26.5), its keys and its counts. Control sequences and strings
// are followed over arrivals byte by byte; a string's first bytes are kept, the rest (sixel and
// image data) only skipped.
#include "support/far_terminal.h"

#include <algorithm>
#include <charconv>

namespace zorblane::testing {
namespace {

// Acts out a terminal and its user for a program under test. Bytes given to arrive() pass one at a
// time through the state machine in take(), which hands plain text to ground_byte(), finished
// sequences to control_sequence() and finished strings to control_string(). These append replies
// to one answers string and note times and counts in arrivals_. type() reads those times to decide
// when a key is due, and what it records there steers later arrivals. The FarArrivals methods then
// work out rates and gaps, which need both the animation's start and its end key.
struct Profile {
    std::string_view name, term;
    std::string_view primary, secondary, version;
    std::string_view synchronized_output;  // DECRPM's value for mode 2026
    std::string_view colour_read_back;     // DECRQSS of 38;2;1;2;3 just set
    std::string_view sixel_geometry;       // XTSMGRAPHICS's answer; empty: none
    // xterm answers the window-size queries only with allowWindowOps, which xterm -ti vt340
    // users set for sixels; kitty always.
    bool window_sizes;
    bool kitty;  // kitty graphics and the keyboard protocol
};

// profile_of() indexes this table with the enumerator's value, so the rows must stay in
// FarEmulator's order: xterm_vt340 is 0, xterm 1, kitty 2.
constexpr Profile profiles[] = {
    {"xterm -ti vt340", "xterm", "\x1b[?63;1;2;4;6;9;15;16;22;28c", "\x1b[>19;379;0c",
     "\x1bP>|XTerm(379)\x1b\\", "0", "\x1bP1$r0;38:2::1:2:3m\x1b\\", "\x1b[?2;0;1000;1000S", true,
     false},
    {"xterm", "xterm", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", "\x1b[>41;379;0c",
     "\x1bP>|XTerm(379)\x1b\\", "0", "\x1bP1$r0;38:2::1:2:3m\x1b\\", "\x1b[?2;3S", false, false},
    {"kitty", "xterm-kitty", "\x1b[?62;c", "\x1b[>1;4000;26c", "\x1bP>|kitty(0.26.5)\x1b\\", "2",
     "\x1bP1$r38:2:1:2:3m\x1b\\", "", true, true},
};

const Profile& profile_of(FarEmulator emulator) {
    return profiles[static_cast<int>(emulator)];
}

// Whatever control_string() looks at has to lie within this many bytes, since later ones are
// dropped.
constexpr std::size_t kept_head = 256;        // of a control string
constexpr std::size_t kept_text = 1 << 20;    // of the text outside the alternate screen
constexpr std::size_t longest_sequence = 64;  // a control sequence's parameters

// from_chars leaves value alone when text does not start with a number or the number does not fit,
// so otherwise comes back. It stops at the first character that is no digit: "5;1" gives 5.
int number(std::string_view text, int otherwise) {
    int value = otherwise;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The value of key in kitty graphics keys "a=q,i=31,..."; empty when it is not there.
std::string_view key_value(std::string_view keys, char key) {
    // With "a=q,i=31" and key 'i', the first pair is "a=q" (0 to 3), then at becomes 4 and the
    // pair "i=31" yields "31". After the last pair at is past the size, which ends the loop.
    for (std::size_t at = 0; at < keys.size();) {
        const std::size_t end = std::min(keys.find(',', at), keys.size());
        const std::string_view pair = keys.substr(at, end - at);
        if (pair.size() >= 2 && pair[0] == key && pair[1] == '=') return pair.substr(2);
        at = end + 1;
    }
    return {};
}

using Milliseconds = std::chrono::milliseconds;

Milliseconds milliseconds(LinkClock::duration duration) {
    return std::chrono::duration_cast<Milliseconds>(duration);
}

}  // namespace

std::string name_of(FarEmulator emulator) {
    return std::string(profile_of(emulator).name);
}

std::string term_of(FarEmulator emulator) {
    return std::string(profile_of(emulator).term);
}

FarTerminal::FarTerminal(const FarTerminalSetup& setup) : setup_(setup), keyboard_flags_{0} {}

// The parser's state outlives the call, so a sequence may be split over arrivals at any byte. The
// answers to one arrival come back joined, in the order of their queries.
std::string FarTerminal::arrive(std::string_view bytes, LinkClock::time_point now) {
    std::string answers;
    arrivals_.bytes += bytes.size();
    arrivals_.last_byte = now;
    for (const char byte : bytes) take(byte, now, answers);
    return answers;
}

void FarTerminal::take(char byte, LinkClock::time_point now, std::string& answers) {
    switch (state_) {
        case State::ground:
            if (byte == '\x1b') {
                state_ = State::escape;
            } else {
                ground_byte(byte, now);
            }
            return;
        case State::escape:
            if (byte == '[') {
                state_ = State::control_sequence;
                sequence_.clear();
            } else if (byte == 'P' || byte == '_' || byte == ']' || byte == '^' || byte == 'X') {
                state_ = State::control_string;
                string_kind_ = byte;
                string_head_.clear();
            } else {
                state_ = State::ground;  // ESC 7, ESC 8, a stray ST and the like
            }
            return;
        case State::control_sequence:
            // The final byte is stored even when the parameters have reached their limit, so
            // control_sequence() can rely on sequence_ not being empty.
            if (byte >= 0x40 && byte <= 0x7E) {
                sequence_ += byte;
                control_sequence(now, answers);
                state_ = State::ground;
            } else if (byte == '\x1b') {
                // An ESC inside a sequence drops the unfinished one and begins another.
                state_ = State::escape;
            } else if (byte >= 0x20 && sequence_.size() < longest_sequence) {
                sequence_ += byte;
            }
            return;
        case State::control_string:
            // ESC may be the first half of the string terminator, ESC \; the next byte decides.
            if (byte == '\x1b') {
                state_ = State::string_escape;
            } else if (byte == '\a' && string_kind_ == ']') {
                // BEL ends an OSC string only. In the other kinds it counts as content, and in
                // neither case does it reach the bell counts.
                control_string(now, answers);
                state_ = State::ground;
            } else if (string_head_.size() < kept_head) {
                string_head_ += byte;
            }
            return;
        case State::string_escape:
            if (byte == '\\') {
                control_string(now, answers);
                state_ = State::ground;
            } else {
                // The unfinished string is dropped without being counted or answered. The byte is
                // taken again as the one after ESC, so that '[' opens a control sequence here; the
                // state has changed first, so this recurses just once.
                state_ = State::escape;  // the string was cut short by a new sequence
                take(byte, now, answers);
            }
            return;
    }
}

void FarTerminal::ground_byte(char byte, LinkClock::time_point now) {
    // A bell returns before it can enter text or recent_, so one in the middle of a word does not
    // hide the word.
    if (byte == '\a') {
        ++arrivals_.bells;
        if (!arrivals_.animation_start) ++arrivals_.bells_before_animation;
        return;
    }
    if (!alternate_screen_ && arrivals_.text.size() < kept_text) arrivals_.text += byte;
    recent_ += byte;
    // Eight characters are enough for the five-letter words looked for below, even when "SP" ends
    // one arrival and "EED" begins the next.
    if (recent_.size() > 8) recent_.erase(0, recent_.size() - 8);
    if (!arrivals_.prompt && recent_.ends_with("SPEED")) arrivals_.prompt = now;
    if (!arrivals_.farewell && recent_.ends_with("THANX")) {
        arrivals_.farewell = now;
        // A farewell before the end key also stops type() from sending that key.
        if (!arrivals_.end_key) arrivals_.ended_by_itself = true;
    }
}

// Splits the sequence into marker, parameters, intermediates and final byte. "?2026$p" gives '?',
// "2026", "$" and 'p', which kitty's profile answers with CSI ? 2026 ; 2 $ y.
void FarTerminal::control_sequence(LinkClock::time_point now, std::string& answers) {
    const Profile& profile = profile_of(setup_.emulator);
    const char final_byte = sequence_.back();
    std::string_view parameters(sequence_.data(), sequence_.size() - 1);
    char marker = 0;
    if (!parameters.empty() && parameters[0] >= '<' && parameters[0] <= '?') {
        marker = parameters[0];
        parameters.remove_prefix(1);
    }
    std::string_view intermediates;
    if (const std::size_t at = parameters.find_first_of(" !\"#$%&'()*+,-./");
        at != std::string_view::npos) {
        intermediates = parameters.substr(at);
        parameters = parameters.substr(0, at);
    }
    const auto plain = [&](std::string_view wanted) {
        return marker == 0 && intermediates.empty() && parameters == wanted;
    };
    switch (final_byte) {
        case 'c':
            if (marker == 0 && (parameters.empty() || parameters == "0")) {
                answers += profile.primary;
                // The query is answered on either screen, but marks the end of a frame only on the
                // alternate one.
                if (alternate_screen_) arrivals_.frames.push_back(now);
            } else if (marker == '>') {
                answers += profile.secondary;
            }
            return;
        case 'q':
            if (marker == '>') answers += profile.version;
            return;
        case 'u':
            if (!profile.kitty) return;
            if (marker == '?') {
                answers += "\x1b[?" + std::to_string(keyboard_flags_.back()) + "u";
            } else if (marker == '>') {
                keyboard_flags_.push_back(number(parameters, 0));
            } else if (marker == '<') {
                // The bottom entry stays whatever count is asked for, because back() is called on
                // this stack elsewhere and needs an element. Without a number one entry is popped.
                for (int pops = number(parameters, 1); pops > 0 && keyboard_flags_.size() > 1;
                     --pops)
                    keyboard_flags_.pop_back();
            } else if (marker == '=') {
                keyboard_flags_.back() = number(parameters, 0);
            }
            return;
        case 'p':
            if (marker == '?' && intermediates == "$") {
                answers += "\x1b[?" + std::string(parameters) + ";" +
                           std::string(parameters == "2026" ? profile.synchronized_output : "0") +
                           "$y";
            }
            return;
        case 't':
            if (!profile.window_sizes) return;
            if (plain("16")) answers += "\x1b[6;16;8t";
            // Height comes before width: 25 rows and 80 columns are reported as 4;400;640.
            if (plain("14"))
                answers += "\x1b[4;" + std::to_string(setup_.rows * 16) + ";" +
                           std::to_string(setup_.columns * 8) + "t";
            return;
        case 'n':
            if (plain("6")) answers += "\x1b[1;1R";
            return;
        case 'S':
            if (marker == '?' && parameters.starts_with("2;")) answers += profile.sixel_geometry;
            return;
        case 'h':
        case 'l':
            // The mode must be 1049 on its own; other modes change nothing here.
            if (marker != '?' || parameters != "1049") return;
            alternate_screen_ = final_byte == 'h';
            // Only the first switch sets the start, so going back to the alternate screen later
            // does not move the measured span.
            if (alternate_screen_ && !arrivals_.animation_start) {
                arrivals_.animation_start = now;
                if (!digit_typed_) arrivals_.started_by_itself = true;
            }
            if (!alternate_screen_ && !arrivals_.end_key) arrivals_.ended_by_itself = true;
            return;
        default:
            return;
    }
}

void FarTerminal::control_string(LinkClock::time_point now, std::string& answers) {
    const Profile& profile = profile_of(setup_.emulator);
    const std::string_view head = string_head_;
    bool picture = false;
    if (string_kind_ == 'P' && head.starts_with("$q")) {
        // "$qm" asks for the current text attributes and gets the profile's fixed reply; other
        // settings are refused with 0$r.
        answers += head == "$qm" ? profile.colour_read_back : "\x1bP0$r\x1b\\";
    } else if (string_kind_ == 'P') {
        // A sixel image: DCS, its numeric parameters, q.
        const std::size_t at = head.find_first_not_of("0123456789;");
        // The first character that is neither digit nor semicolon must be q. "0;1;0q" is an image,
        // while "+q544e" stops at '+' and is not.
        if (at != std::string_view::npos && head[at] == 'q') {
            ++arrivals_.sixel_images;
            picture = true;
        }
    } else if (string_kind_ == '_' && profile.kitty && head.starts_with('G')) {
        // For "Ga=T,i=3;AAAA" the semicolon is at 8, so 7 characters are taken: "a=T,i=3". Without
        // a semicolon the count is huge and substr stops at the end of head.
        const std::string_view keys = head.substr(1, head.find(';') - 1);
        const std::string_view action = key_value(keys, 'a');
        // A command without an a key is not counted, so later chunks of an image that leave it out
        // do not add pictures.
        if (action == "T" || action == "f") {
            ++arrivals_.kitty_images;
            picture = true;
        }
        kitty_graphics(keys, answers);
    }
    if (picture) {
        arrivals_.images.push_back(now);
        // A player may draw without the alternate screen, so its first picture can start the
        // animation too; whichever comes first sets the time.
        if (setup_.script == FarScript::player && !arrivals_.animation_start)
            arrivals_.animation_start = now;
    }
}

void FarTerminal::kitty_graphics(std::string_view keys, std::string& answers) {
    // kitty answers a command that names its image unless told to keep quiet (q=1 keeps the OKs
    // back, q=2 the errors too); every command here succeeds.
    const std::string_view action = key_value(keys, 'a');
    const std::string_view image = key_value(keys, 'i');
    const std::string_view frame = key_value(keys, 'r');
    const bool answered =
        action.empty() || action == "q" || action == "t" || action == "T" || action == "f";
    // "a=q,i=31" is answered with i=31;OK, and "a=f,i=1,r=2" with i=1,r=2;OK. Adding q=1 or q=2 to
    // either silences it.
    if (!answered || image.empty() || number(key_value(keys, 'q'), 0) != 0) return;
    answers += "\x1b_Gi=" + std::string(image);
    if (!frame.empty()) answers += ",r=" + std::string(frame);
    answers += ";OK\x1b\\";
}

// Returns at most one key per call, or nothing when none is due. digit_typed_ and end_key are set
// along with their keys, so that each is sent once however often this is called.
std::string FarTerminal::type(LinkClock::time_point now, LinkClock::time_point all_in) {
    // With the prompt at 100 ms, the last answer in at 250 ms and a settle of 300 ms, the 5 is due
    // from 550 ms on.
    if (setup_.script == FarScript::demo && arrivals_.prompt && !digit_typed_ &&
        !arrivals_.animation_start && now >= std::max(*arrivals_.prompt, all_in) + setup_.settle) {
        digit_typed_ = true;
        return "5";
    }
    if (arrivals_.animation_start && !arrivals_.end_key && !arrivals_.ended_by_itself &&
        now - *arrivals_.animation_start >= setup_.animation) {
        arrivals_.end_key = now;
        if (setup_.script == FarScript::player) return "\x03";
        // With kitty's keyboard protocol pushed (disambiguated keys), Escape is CSI 27 u.
        return keyboard_flags_.back() & 1 ? "\x1b[27u" : "\x1b";
    }
    return {};
}

// A player run does not become done here; its end has to be decided elsewhere.
bool FarTerminal::done() const {
    return setup_.script == FarScript::demo && arrivals_.farewell.has_value();
}

namespace {

// The arrivals counted for the animation's measures, from its start to the key that ends it.
std::vector<LinkClock::time_point> animation_arrivals(const FarArrivals& arrivals,
                                                      FarScript script) {
    std::vector<LinkClock::time_point> times;
    // An animation that did not start, or got no end key, has no span to measure, so the figures
    // built on this list fall back to zero.
    if (!arrivals.animation_start || !arrivals.end_key) return times;
    const auto from = *arrivals.animation_start + arrivals.warm_up;
    for (const auto time : script == FarScript::demo ? arrivals.frames : arrivals.images) {
        // Both ends count, so an arrival at the very moment of the end key is included.
        if (time >= from && time <= *arrivals.end_key) times.push_back(time);
    }
    return times;
}

}  // namespace

double FarArrivals::frames_per_second(FarScript script) const {
    const auto times = animation_arrivals(*this, script);
    if (times.empty()) return 0;
    // Times not being empty proves that both optionals are set. The divisor is the whole span up
    // to the key, not up to the last frame: a 500 ms warm-up, a key at 1500 ms and 20 frames give
    // 20 per second.
    const double seconds =
        std::chrono::duration<double>(*end_key - (*animation_start + warm_up)).count();
    return seconds > 0 ? static_cast<double>(times.size()) / seconds : 0;
}

// Looks only between neighbouring arrivals, so a silence before the first or after the last does
// not show. Fewer than two arrivals give 0.
Milliseconds FarArrivals::largest_gap(FarScript script) const {
    const auto times = animation_arrivals(*this, script);
    LinkClock::duration largest{};
    for (std::size_t at = 1; at < times.size(); ++at)
        largest = std::max(largest, times[at] - times[at - 1]);
    return milliseconds(largest);
}

int FarArrivals::long_gaps(FarScript script) const {
    const auto times = animation_arrivals(*this, script);
    // Two arrivals have a single gap, which equals the mean and cannot exceed it.
    if (times.size() < 3) return 0;
    const auto mean = (times.back() - times.front()) / static_cast<long>(times.size() - 1);
    int count = 0;
    for (std::size_t at = 1; at < times.size(); ++at) {
        // This is gap > 1.5 x mean without the fraction. Arrivals at 0, 10, 20 and 60 ms have a
        // mean of 20; the gap of 40 gives 80 > 60 and counts, the gaps of 10 do not.
        if ((times[at] - times[at - 1]) * 2 > mean * 3) ++count;
    }
    return count;
}

Milliseconds FarArrivals::end_to_farewell(FarScript script) const {
    const auto& last = script == FarScript::demo ? farewell : last_byte;
    // A farewell that came before the key also gives -1, as it cannot be a response to it.
    if (!end_key || !last || *last < *end_key) return Milliseconds(-1);
    return milliseconds(*last - *end_key);
}

}  // namespace zorblane::testing
