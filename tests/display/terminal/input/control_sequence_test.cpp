// SPDX-License-Identifier: GPL-2.0-or-later
// Control sequences split into marker, parameters, intermediates and final byte: small byte
// strings by hand, whole and cut short, since the key decoder and the answer parser rest on it.
#include "display/terminal/input/control_sequence.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace zorblane {
namespace {

// Tables of byte strings go through scan_control_sequence, and the scan state, length and split
// parts are compared with values worked out by hand. The second argument is where scanning starts:
// 2 steps over ESC and the bracket, 0 is for a body given without them. The later tests cover
// input that ends early or breaks off, fallbacks for parameters, and digit runs too large for an
// int.
TEST(ControlSequence, SplitsASequenceIntoItsParts) {
    const struct {
        const char* bytes;
        char marker;
        // Never empty here: with no digits at all, as in ESC [ A, the list still holds a single 0.
        std::vector<int> parameters;
        const char* intermediates;
        char final_byte;
    } cases[] = {
        {"\x1b[A", '\0', {0}, "", 'A'},
        {"\x1b[1;5C", '\0', {1, 5}, "", 'C'},
        {"\x1b[?62;4;22c", '?', {62, 4, 22}, "", 'c'},
        {"\x1b[?2026;2$y", '?', {2026, 2}, "$", 'y'},
        {"\x1b[97:65;2u", '\0', {97, 2}, "", 'u'},  // only the first part of a number counts
        {"\x1b[;5~", '\0', {0, 5}, "", '~'},        // a missing number is 0
        {"\x1b[>0;10;1c", '>', {0, 10, 1}, "", 'c'},
    };
    for (const auto& test : cases) {
        const std::string_view bytes(test.bytes);
        const ScannedSequence scanned = scan_control_sequence(bytes, 2);
        // Stops the whole test at the first row that fails, so the parts of an unfinished scan are
        // not compared. The + 1 keeps the raw ESC out of the failure message.
        ASSERT_EQ(scanned.scan, Scan::complete) << test.bytes + 1;
        // The length counts from the start of the view, so it includes the two bytes before the
        // scan position.
        EXPECT_EQ(scanned.length, bytes.size()) << test.bytes + 1;
        EXPECT_EQ(scanned.sequence.marker, test.marker) << test.bytes + 1;
        EXPECT_EQ(scanned.sequence.parameters, test.parameters) << test.bytes + 1;
        EXPECT_EQ(scanned.sequence.intermediates, test.intermediates) << test.bytes + 1;
        EXPECT_EQ(scanned.sequence.final_byte, test.final_byte) << test.bytes + 1;
    }
}

TEST(ControlSequence, WaitsForTheFinalByteAndStopsAtAByteThatCannotBeInOne) {
    EXPECT_EQ(scan_control_sequence("\x1b[1;5", 2).scan, Scan::incomplete);
    // The literal is in two pieces because \x01A would be read as one hex escape. ESC, [, 1 and 2
    // make the length of 4.
    const ScannedSequence broken = scan_control_sequence(
        "\x1b[12\x01"
        "A",
        2);
    EXPECT_EQ(broken.scan, Scan::not_a_sequence);
    EXPECT_EQ(broken.length, 4u) << "the stray byte stays for later";
}

// Index 0 holds 0 and index 2 is past the end, so both give the fallback 1, while the 7 is kept.
TEST(ControlSequence, GivesAFallbackForMissingOrZeroParameters) {
    const ControlSequence sequence = scan_control_sequence("\x1b[0;7H", 2).sequence;
    EXPECT_EQ(sequence.parameter(0, 1), 1);
    EXPECT_EQ(sequence.parameter(1, 1), 7);
    EXPECT_EQ(sequence.parameter(2, 1), 1);
}

TEST(ControlSequence, ReadsADigitRunOfAnyLengthAsAtMostTheLargestInt) {
    const std::string beyond_int(5000, '9');
    const struct {
        const char* what;
        std::string body;
        // Too large a number becomes INT_MAX and does not wrap: 4294967297 is 2^32 + 1, which
        // would come out as 1 in 32 bits.
        std::vector<int> parameters;
    } cases[] = {
        {"the largest int", "2147483647;1H", {INT_MAX, 1}},
        {"one more", "2147483648;1H", {INT_MAX, 1}},
        {"a sum that wraps to a small number", "4294967297;1H", {INT_MAX, 1}},
        {"thousands of digits", beyond_int + ";" + beyond_int + "H", {INT_MAX, INT_MAX}},
        {"leading zeros", "00000000000000000000012;0H", {12, 0}},
        {"zero and a missing number", "0;;H", {0, 0, 0}},
    };
    for (const auto& test : cases) {
        const ScannedSequence scanned = scan_control_sequence(test.body, 0);
        ASSERT_EQ(scanned.scan, Scan::complete) << test.what;
        EXPECT_EQ(scanned.sequence.parameters, test.parameters) << test.what;
    }
}

}  // namespace
}  // namespace zorblane
