// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal key decoder: every key encoding of xterm, VTE, kitty and the Linux console, whole
// and split at every byte, the Escape delay, answers to queries, and arbitrary bytes.
#include "display/terminal/input/key_decoder.h"

#include <gtest/gtest.h>

#include <random>

#include "screen/pc_keys.h"

namespace zorblane {
namespace {

using Clock = KeyDecoder::Clock;
using namespace std::chrono_literals;

std::string extended(int scan_code) {
    return std::string{'\0', static_cast<char>(scan_code)};
}

struct KeyCase {
    std::string bytes;
    std::string key;  // empty: swallowed, no key at all
};

const std::vector<KeyCase>& key_cases() {
    static const std::vector<KeyCase> cases = {
        // Plain keys and controls as the PC gives them.
        {"a", "a"},
        {"Z", "Z"},
        {"\r", "\r"},
        {"\t", "\t"},
        {"\x7f", "\b"},
        {"\b", "\b"},
        {"\x03", "\x03"},
        {"\x1a", "\x1a"},
        {"\x1c", "\x1c"},
        {std::string(1, '\0'), std::string(1, '\0')},
        // Cursor keys, CSI and SS3 forms (xterm, VTE, kitty, tmux).
        {"\x1b[A", extended(72)},
        {"\x1b[B", extended(80)},
        {"\x1b[C", extended(77)},
        {"\x1b[D", extended(75)},
        {"\x1bOA", extended(72)},
        {"\x1bOB", extended(80)},
        {"\x1bOC", extended(77)},
        {"\x1bOD", extended(75)},
        {"\x1b[H", extended(71)},
        {"\x1b[F", extended(79)},
        {"\x1bOH", extended(71)},
        {"\x1bOF", extended(79)},
        {"\x1b[2~", extended(82)},
        {"\x1b[3~", extended(83)},
        {"\x1b[5~", extended(73)},
        {"\x1b[6~", extended(81)},
        // Home and End of the Linux console and rxvt.
        {"\x1b[1~", extended(71)},
        {"\x1b[4~", extended(79)},
        {"\x1b[7~", extended(71)},
        {"\x1b[8~", extended(79)},
        // Function keys.
        {"\x1bOP", extended(59)},
        {"\x1bOQ", extended(60)},
        {"\x1bOR", extended(61)},
        {"\x1bOS", extended(62)},
        {"\x1b[11~", extended(59)},
        {"\x1b[12~", extended(60)},
        {"\x1b[13~", extended(61)},
        {"\x1b[14~", extended(62)},
        {"\x1b[15~", extended(63)},
        {"\x1b[17~", extended(64)},
        {"\x1b[18~", extended(65)},
        {"\x1b[19~", extended(66)},
        {"\x1b[20~", extended(67)},
        {"\x1b[21~", extended(68)},
        {"\x1b[23~", extended(133)},
        {"\x1b[24~", extended(134)},
        {"\x1b[[A", extended(59)},
        {"\x1b[[E", extended(63)},  // Linux console F1, F5
        // With modifiers: ;2 Shift, ;3 Alt, ;5 Ctrl.
        {"\x1b[1;2A", extended(72)},
        {"\x1b[1;5A", extended(141)},
        {"\x1b[1;3A", extended(152)},
        {"\x1b[1;5B", extended(145)},
        {"\x1b[1;5C", extended(116)},
        {"\x1b[1;5D", extended(115)},
        {"\x1b[1;3C", extended(157)},
        {"\x1b[1;3D", extended(155)},
        {"\x1b[1;5H", extended(119)},
        {"\x1b[1;5F", extended(117)},
        {"\x1b[1;3H", extended(151)},
        {"\x1b[1;3F", extended(159)},
        {"\x1b[5;5~", extended(132)},
        {"\x1b[6;5~", extended(118)},
        {"\x1b[5;3~", extended(153)},
        {"\x1b[6;3~", extended(161)},
        {"\x1b[2;5~", extended(146)},
        {"\x1b[3;5~", extended(147)},
        {"\x1b[2;3~", extended(162)},
        {"\x1b[3;3~", extended(163)},
        {"\x1b[1;7A", extended(152)},
        {"\x1b[1;2P", extended(84)},
        {"\x1b[1;5P", extended(94)},
        {"\x1b[1;3P", extended(104)},
        {"\x1b[15;2~", extended(88)},
        {"\x1b[21;5~", extended(103)},
        {"\x1b[21;3~", extended(113)},
        {"\x1b[23;2~", extended(135)},
        {"\x1b[24;5~", extended(138)},
        {"\x1b[24;3~", extended(140)},
        {"\x1bO5P", extended(94)},
        {"\x1b[Z", extended(15)},
        // The kitty keyboard protocol.
        {"\x1b[27u", "\x1b"},
        {"\x1b[27;1u", "\x1b"},
        {"\x1b[99;5u", "\x03"},
        {"\x1b[122;5u", "\x1a"},
        {"\x1b[120;3u", extended(45)},
        {"\x1b[13u", "\r"},
        {"\x1b[9;2u", extended(15)},
        {"\x1b[127u", "\b"},
        {"\x1b[97;2u", "A"},
        {"\x1b[57399u", ""},
        // Numbers beyond any key's: no key, however the digits would wrap.
        {"\x1b[1;2147483647A", ""},
        {"\x1b[4294967309~", ""},
        // Alt as an Escape prefix.
        {"\x1bx", extended(45)},
        {"\x1b"
         "5",
         extended(124)},
        {"\x1b\x7f", extended(14)},
        // UTF-8 becomes code page 437 where it can.
        {"\xc3\xa9", "\x82"},
        {"\xe2\x96\x88", "\xdb"},
        {"\xc2\xb0", "\xf8"},
        {"\xe2\x82\xac", ""},
        {"\xf0\x9f\x98\x80", ""},
        // Ill-formed UTF-8 is no character: an overlong digit, a surrogate, a value above
        // U+10FFFF; a broken sequence gives up only the bytes before the one that broke it.
        {"\xe0\x80\xb5", ""},
        {"\xf0\x80\x80\xb5", ""},
        {"\xc0\xb5", ""},
        {"\xed\xa0\x80", ""},
        {"\xf4\x90\x80\x80", ""},
        {"\xe2\x94"
         "5",
         "5"},
        // The code page's pictures of control codes are no control keys: not Escape (an arrow),
        // Enter (a note) nor Ctrl+A (a smiley).
        {"\xe2\x86\x90", ""},
        {"\xe2\x99\xaa", ""},
        {"\xe2\x98\xba", ""},
        // Answers and other sequences are swallowed whole.
        {"\x1b[?62;4;22c", ""},
        {"\x1b[>1;10;0c", ""},
        {"\x1b[?1u", ""},
        {"\x1b[?2026;2$y", ""},
        {"\x1b[6;20;10t", ""},
        {"\x1b_Gi=31;OK\x1b\\", ""},
        {"\x1b]11;rgb:0000/0000/0000\a", ""},
        {"\x1bP1$r0m\x1b\\", ""},
        {"\x1b[I", ""},
        {"\x1b[O", ""},
        {"\x1b[E", ""},
        {"\x1b[200~", ""},
    };
    return cases;
}

// Feeds the parts at one instant and collects the keys, then lets the Escape delay pass.
std::vector<std::string> decode(const std::vector<std::string>& parts, KeyDecoder& decoder) {
    const auto now = Clock::now();
    std::vector<std::string> keys;
    for (const std::string& part : parts) {
        decoder.feed(part, now);
        while (auto key = decoder.next_key(now)) keys.push_back(*key);
    }
    while (auto key = decoder.next_key(now + KeyDecoder::sequence_timeout)) keys.push_back(*key);
    return keys;
}

std::vector<std::string> decode(const std::vector<std::string>& parts) {
    KeyDecoder decoder;
    return decode(parts, decoder);
}

std::string printable(const std::string& bytes) {
    std::string text;
    for (unsigned char byte : bytes) {
        char hex[8];
        std::snprintf(hex, sizeof hex, byte < 32 || byte > 126 ? "\\x%02x" : "%c", byte);
        text += hex;
    }
    return text;
}

TEST(KeyDecoder, GivesEachEncodingExactlyOneKeyOrNoneWholeAndSplitAtEveryByte) {
    for (const KeyCase& test : key_cases()) {
        const std::vector<std::string> expected =
            test.key.empty() ? std::vector<std::string>{} : std::vector<std::string>{test.key};
        EXPECT_EQ(decode({test.bytes}), expected) << printable(test.bytes);
        for (std::size_t cut = 1; cut < test.bytes.size(); ++cut) {
            EXPECT_EQ(decode({test.bytes.substr(0, cut), test.bytes.substr(cut)}), expected)
                << printable(test.bytes) << " cut at " << cut;
        }
        std::vector<std::string> bytes;
        for (char byte : test.bytes) bytes.push_back(std::string(1, byte));
        EXPECT_EQ(decode(bytes), expected) << printable(test.bytes) << " byte by byte";
    }
}

TEST(KeyDecoder, KeepsKeysApartInOneRead) {
    std::string all;
    std::vector<std::string> expected;
    for (const KeyCase& test : key_cases()) {
        all += test.bytes;
        if (!test.key.empty()) expected.push_back(test.key);
    }
    EXPECT_EQ(decode({all}), expected);
}

TEST(KeyDecoder, SettlesALoneEscapeOnlyAfterTheDelay) {
    KeyDecoder decoder;
    const auto start = Clock::now();
    decoder.feed("\x1b", start);
    EXPECT_EQ(decoder.next_key(start + 49ms), std::nullopt);
    EXPECT_EQ(decoder.next_key(start + 50ms), "\x1b");
    EXPECT_FALSE(decoder.pending());

    decoder.feed("\x1b", start);
    decoder.feed("[", start + 30ms);  // the rest of a sequence, a little late: still a sequence
    decoder.feed("B", start + 60ms);
    EXPECT_EQ(decoder.next_key(start + 60ms), extended(80));

    decoder.feed("\x1b\x1b[A", start);  // Escape pressed, then an arrow
    EXPECT_EQ(decoder.next_key(start), "\x1b");
    EXPECT_EQ(decoder.next_key(start), extended(72));

    decoder.feed("\x1b[", start);  // Alt+[ typed, or a sequence whose end never came
    EXPECT_EQ(decoder.next_key(start + 49ms), std::nullopt);
    EXPECT_EQ(decoder.next_key(start + 50ms), extended(26));
    decoder.feed("\x1b[1;", start);
    EXPECT_EQ(decoder.next_key(start + KeyDecoder::sequence_timeout), std::nullopt)
        << "dropped whole";
    EXPECT_FALSE(decoder.pending());
}

// Control strings and sequences too long to be answers or keys are dropped up to their end,
// however long and however split: none of their bytes becomes a key.
TEST(KeyDecoder, DropsOverLongSequencesWholeWhateverTheirLengthAndSplit) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a DCS of 1 MB", "\x1bP" + std::string(1 << 20, '5') + "\x1b\\"},
        {"an OSC of 200 KB ended by BEL", "\x1b]" + std::string(200000, '7') + "\a"},
        {"an APC with ESCs inside", "\x1b_G" + std::string(70000, '\x1b') + "x\x1b\\"},
        {"a control sequence of 100 KB", "\x1b[" + std::string(100000, '4') + "c"},
    };
    for (const auto& test : cases) {
        for (const std::size_t piece : {std::size_t{1} << 30, std::size_t{4096}, std::size_t{7}}) {
            KeyDecoder decoder;
            auto now = Clock::now();
            std::vector<std::string> keys;
            for (std::size_t at = 0; at < test.bytes.size(); at += piece) {
                decoder.feed(std::string_view(test.bytes).substr(at, piece), now);
                while (auto key = decoder.next_key(now)) keys.push_back(*key);
                now += 1ms;
            }
            decoder.feed("9", now);
            while (auto key = decoder.next_key(now)) keys.push_back(*key);
            EXPECT_EQ(keys, std::vector<std::string>{"9"})
                << test.what << " in pieces of " << piece;
            EXPECT_FALSE(decoder.pending()) << test.what;
        }
    }
}

// Over a slow link an answer may come in pieces far apart. While answers are due the pieces of
// an unfinished sequence wait for the sequence timeout, and during the start-up queries until
// their deadline, so that the tail of an answer never becomes keys (4 would start the demo at
// speed 4).
TEST(KeyDecoder, CompletesAnAnswerSplitOverSlowReads) {
    const struct {
        const char* what;
        std::chrono::milliseconds gap;
        bool held;
    } cases[] = {
        {"pieces 100 ms apart while answers are due", 100ms, false},
        {"pieces 1 s apart while the queries are held", 1000ms, true},
    };
    for (const auto& test : cases) {
        KeyDecoder decoder;
        const auto start = Clock::now();
        if (test.held) decoder.hold_sequences_until(start + 3s);
        if (!test.held) decoder.expect_answers_until(start + 3s);
        decoder.feed("\x1b[?6", start);
        EXPECT_EQ(decoder.next_key(start + test.gap), std::nullopt) << test.what;
        decoder.feed("4;4c\x1b[6;1", start + test.gap);
        decoder.feed("6;8t", start + 2 * test.gap);
        EXPECT_EQ(decoder.next_key(start + 2 * test.gap), std::nullopt) << test.what;
        ASSERT_TRUE(decoder.answers().device_attributes) << test.what;
        EXPECT_EQ(*decoder.answers().device_attributes, (std::vector<int>{4})) << test.what;
        EXPECT_EQ(decoder.answers().cell_width, 8) << test.what;
    }
    const auto start = Clock::now();
    KeyDecoder late;  // a piece after the timeout is new input
    late.expect_answers_until(start + 3s);
    late.feed("\x1b[?6", start);
    late.feed("4", start + KeyDecoder::sequence_timeout);
    EXPECT_EQ(late.next_key(start + KeyDecoder::sequence_timeout), "4");
    KeyDecoder unasked;  // with no answer due, a piece after the escape delay is new input
    unasked.feed("\x1b[?6", start);
    unasked.feed("4", start + KeyDecoder::escape_delay);
    EXPECT_EQ(unasked.next_key(start + KeyDecoder::escape_delay), "4");
}

std::vector<std::string> one_byte_each(std::string_view bytes) {
    std::vector<std::string> pieces;
    for (const char byte : bytes) pieces.emplace_back(1, byte);
    return pieces;
}

// Answers awaited after the start-up rounds gave up on them, as over a link slower than the
// wait: whenever and however split they come (bytes 45-60 ms apart, as a relay that splits
// them sends), they are answers, and the keys typed among them stay keys.
TEST(KeyDecoder, TakesLateAndSplitAnswersAsAnswersAndKeepsTheKeysTypedAmongThem) {
    const struct {
        const char* what;
        std::vector<std::string> pieces;  // 50 ms apart, the first 1 s after the queries
        std::vector<std::string> keys;
    } cases[] = {
        {"a late cursor report, which has F3's form", {"\x1b[1;1R"}, {}},
        {"device attributes byte by byte", {"\x1b", "[", "?", "6", "4", ";", "4", "c"}, {}},
        {"a digit typed before, and after", {"7", "\x1b[?6", "4;4c", "5"}, {"7", "5"}},
        {"the answer's ESC alone, then the rest", {"\x1b", "[?64;4c"}, {}},
        {"answers a byte at a time, still coming when the wait is over",
         one_byte_each("\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c\x1bP1$r0;38:2::1:2:3m\x1b\\"
                       "\x1b[5;1R\x1b[?63;1;2;4;6;9;15;22c"),
         {}},
    };
    for (const auto& test : cases) {
        KeyDecoder decoder;
        const auto start = Clock::now();
        decoder.expect_cursor_positions_until(1, start + 3s);
        decoder.await_answer(start + 3s);
        auto now = start + 1s;
        std::vector<std::string> keys;
        for (const std::string& piece : test.pieces) {
            decoder.feed(piece, now);
            now += 50ms;
            while (auto key = decoder.next_key(now)) keys.push_back(*key);
        }
        while (auto key = decoder.next_key(now + 1s)) keys.push_back(*key);
        EXPECT_EQ(keys, test.keys) << test.what;
    }
    // Once the wait for late answers is over, the same bytes are keys again (Shift+F3 has the
    // cursor report's form).
    KeyDecoder after;
    const auto start = Clock::now();
    after.expect_cursor_positions_until(1, start + 3s);
    after.feed("\x1b[1;2R", start + 4s);
    EXPECT_EQ(after.next_key(start + 4s), function_key(3, {.shift = true}));
}

// While an answer is due, an ESC alone may be its first byte, split from the rest by the link:
// it becomes Escape only once a byte follows that cannot continue an answer, another ESC
// (the next answer), or the answers due when it came are in or lost; frames sent after it do
// not keep it waiting.
TEST(KeyDecoder, TakesALoneEscapeWhileAnAnswerIsDueAsEscapeOnlyOnceNoAnswerCanFollow) {
    const std::string escape(1, '\x1b');
    const struct {
        const char* what;
        std::string after;  // what follows 200 ms later; empty: nothing
        std::vector<std::string> keys;
    } cases[] = {
        {"the rest of the answer", "[?64;4c", {}},
        {"the next answer", "\x1b[?64;4c", {escape}},
        {"a digit", "5", {escape, "5"}},
    };
    for (const auto& test : cases) {
        KeyDecoder decoder;
        const auto start = Clock::now();
        decoder.await_answer(start + 1s);
        decoder.feed(escape, start);
        EXPECT_EQ(decoder.next_key(start + 150ms), std::nullopt) << test.what;
        decoder.feed(test.after, start + 200ms);
        std::vector<std::string> keys;
        while (auto key = decoder.next_key(start + 200ms)) keys.push_back(*key);
        EXPECT_EQ(keys, test.keys) << test.what;
    }
    const auto start = Clock::now();
    KeyDecoder answered;  // the answer due comes whole: the ESC before it was the key
    answered.await_answer(start + 1s);
    answered.feed(escape, start);
    answered.feed("\x1b[?64;4c", start + 100ms);
    EXPECT_EQ(answered.next_key(start + 100ms), escape);
    KeyDecoder lost;  // no answer comes, and frames go on being sent
    lost.await_answer(start + 1s);
    lost.feed(escape, start);
    lost.await_answer(start + 1500ms);
    EXPECT_EQ(lost.next_key(start + 999ms), std::nullopt);
    EXPECT_EQ(lost.next_key(start + 1s), escape) << "by the deadline of the answers due then";
}

TEST(KeyDecoder, CollectsTheAnswersToTheStartUpQueries) {
    KeyDecoder decoder;
    decode({"\x1b[?1u\x1b[?2026;2$y\x1b[6;20;10t\x1b[4;500;800t\x1b_Gi=31;OK\x1b\\q\x1b[?63;1;2;4;"
            "6;9;15;22c"},
           decoder);
    const TerminalAnswers& answers = decoder.answers();
    EXPECT_EQ(answers.kitty_keyboard_flags, 1);
    EXPECT_EQ(answers.synchronized_output, 2);
    EXPECT_EQ(answers.cell_height, 20);
    EXPECT_EQ(answers.cell_width, 10);
    EXPECT_EQ(answers.text_area_height, 500);
    EXPECT_EQ(answers.text_area_width, 800);
    EXPECT_EQ(answers.kitty_graphics, true);
    ASSERT_TRUE(answers.device_attributes);
    EXPECT_EQ(*answers.device_attributes, (std::vector<int>{1, 2, 4, 6, 9, 15, 22}));

    KeyDecoder refused;
    decode({"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\"}, refused);
    EXPECT_EQ(refused.answers().kitty_graphics, false);
}

// Answers as xterm, kitty, Konsole, VTE, rxvt-unicode and mlterm give them.
TEST(KeyDecoder, TellsTheFrameEditAndColourReadBackAnswersApart) {
    KeyDecoder kitty;
    decode({"\x1b_Gi=31;OK\x1b\\\x1b_Gi=32,r=1;OK\x1b\\\x1bP1$r38:2:1:2:3m\x1b\\\x1b[>1;4000;26c"},
           kitty);
    EXPECT_EQ(kitty.answers().kitty_graphics, true);
    EXPECT_EQ(kitty.answers().kitty_frame_edits, true);
    EXPECT_EQ(kitty.answers().colour_read_back, ColourReadBack::direct);
    EXPECT_EQ(kitty.answers().secondary_attributes, (std::vector<int>{1, 4000, 26}));
    KeyDecoder refused;
    decode({"\x1b_Gi=32;ENOENT:no such image\x1b\\"}, refused);
    EXPECT_EQ(refused.answers().kitty_frame_edits, false);
    EXPECT_EQ(refused.answers().kitty_graphics, std::nullopt);
    const struct {
        const char* answer;
        ColourReadBack read_back;
    } read_backs[] = {
        {"\x1bP1$r0;38:2::1:2:3m\x1b\\", ColourReadBack::direct},  // xterm
        {"\x1bP1$r38;2;1;2;3m\x1b\\", ColourReadBack::direct},
        {"\x1bP0$r\x1b\\", ColourReadBack::none},               // VTE 0.70, zutty
        {"\x1bP1$r0;38;5;16m\x1b\\", ColourReadBack::indexed},  // mlterm keeps one of 256
        {"\x1bP1$r0m\x1b\\", ColourReadBack::none},
    };
    for (const auto& test : read_backs) {
        KeyDecoder decoder;
        decode({test.answer}, decoder);
        EXPECT_EQ(decoder.answers().colour_read_back, test.read_back) << test.answer + 2;
        EXPECT_EQ(decoder.next_key(Clock::now() + 1s), std::nullopt) << "an answer is no key";
    }
}

TEST(KeyDecoder, TakesTheTerminalsNameAndVersion) {
    for (const std::string name : {"XTerm(379)", "kitty(0.26.5)", "foot(1.13.1)"}) {
        KeyDecoder decoder;
        decode({"\x1bP>|" + name + "\x1b\\"}, decoder);
        EXPECT_EQ(decoder.answers().version, name);
        EXPECT_EQ(decoder.next_key(Clock::now() + 1s), std::nullopt) << "an answer is no key";
    }
}

TEST(KeyDecoder, TakesTheLargestSixelImageOnlyFromASuccessfulAnswer) {
    const struct {
        const char* answer;
        std::optional<int> width, height;
    } cases[] = {
        {"\x1b[?2;0;1000;1000S", 1000, 1000},             // xterm -ti vt340
        {"\x1b[?2;3S", std::nullopt, std::nullopt},       // xterm as a VT420: no sixels at all
        {"\x1b[?1;3;0S", std::nullopt, std::nullopt},     // mlterm's failure
        {"\x1b[?1;0;1024S", std::nullopt, std::nullopt},  // colour registers, not the geometry
    };
    for (const auto& test : cases) {
        KeyDecoder decoder;
        decode({test.answer}, decoder);
        EXPECT_EQ(decoder.answers().sixel_width, test.width) << test.answer + 1;
        EXPECT_EQ(decoder.answers().sixel_height, test.height) << test.answer + 1;
        EXPECT_EQ(decoder.next_key(Clock::now() + 1s), std::nullopt) << "an answer is no key";
    }
}

TEST(KeyDecoder, AccountsForEveryByteOfArbitraryInput) {
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 64), gap(0, 80);
    // Bytes that often begin or continue sequences, so that odd sequences come up often.
    const std::string favourites = "\x1b[O;0123456789~u?$_\\PGABCDHFabc\x07\xc3\xe2\x96";
    for (int round = 0; round < 3000; ++round) {
        KeyDecoder decoder;
        auto now = Clock::now();
        const int parts = 1 + round % 5;
        for (int part = 0; part < parts; ++part) {
            std::string bytes;
            for (int i = length(random); i > 0; --i) {
                bytes +=
                    byte(random) < 128
                        ? favourites[static_cast<std::size_t>(byte(random)) % favourites.size()]
                        : static_cast<char>(byte(random));
            }
            decoder.feed(bytes, now);
            now += std::chrono::milliseconds(gap(random));
            while (auto key = decoder.next_key(now)) {
                ASSERT_FALSE(key->empty());
                ASSERT_LE(key->size(), 2u);
                if (key->size() == 2) {
                    ASSERT_EQ((*key)[0], '\0');
                }
            }
        }
        while (decoder.next_key(now + KeyDecoder::sequence_timeout)) {
        }
        EXPECT_FALSE(decoder.pending());
        EXPECT_EQ(decoder.bytes_settled(), decoder.bytes_fed());
    }
}

TEST(KeyDecoder, NeverTurnsACompleteSequenceIntoEscape) {
    std::mt19937 random(7);
    std::vector<const KeyCase*> sequences;
    for (const KeyCase& test : key_cases()) {
        if (test.bytes.size() > 1 && test.bytes[0] == '\x1b' && test.key != "\x1b")
            sequences.push_back(&test);
    }
    std::uniform_int_distribution<std::size_t> pick(0, sequences.size() - 1);
    for (int round = 0; round < 500; ++round) {
        std::string bytes;
        for (int i = 0; i < 20; ++i) bytes += sequences[pick(random)]->bytes;
        for (const std::string& key : decode({bytes})) ASSERT_NE(key, "\x1b") << printable(bytes);
    }
}

}  // namespace
}  // namespace zorblane
