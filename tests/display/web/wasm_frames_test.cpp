// SPDX-License-Identifier: GPL-2.0-or-later
// The WebAssembly build shows the very frames of the native build: the same run, digit, frames
// and Escape, is traced natively and under node, and compared present by present.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "frame_trace.h"
#include "screen/indexed_image.h"
#include "support/command_output.h"
#include "support/image_compare.h"

namespace zorblane::testing {
namespace {

// Compares the hashes of a native run with those that node prints for the same digit and frame
// count. Equal traces end the test at once. Otherwise the first differing line gives the number of
// a present, both sides are asked for that one picture in serialized form, and parsed rebuilds
// them as screens for an image comparison. This relies on a run being repeatable, since each side
// is run a second time.
constexpr int traced_frames = 300;

// Without a present the program gets two arguments and prints hashes; with one it prints that
// picture. Error output is folded in, so that a failure of node appears in the test's message.
std::string wasm_trace(char digit, const std::string& present = "") {
    return output_of("node " ZORBLANE_FRAME_TRACE_JS " " + std::string(1, digit) + " " +
                     std::to_string(traced_frames) + " " + present + " 2>&1");
}

// A serialized picture read back into a view over its own storage.
struct ParsedScreen {
    std::vector<Cell> text_memory;
    std::vector<std::uint8_t> pixels;
    std::vector<Rgb8> colours;
    ScreenView view;
};

std::vector<std::uint8_t> bytes_of(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    // Takes whole pairs only: "1b07" gives 27 and 7, and an empty string gives no bytes.
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(at, 2), nullptr, 16)));
    return bytes;
}

ParsedScreen parsed(const std::string& text) {
    ParsedScreen screen;
    std::istringstream in(text);
    int mode = 0;
    std::string contents, colours;
    in >> mode >> screen.view.columns >> screen.view.rows >> screen.view.width >>
        screen.view.height >> contents >> colours;
    screen.view.mode = static_cast<ScreenMode>(mode);
    const std::vector<std::uint8_t> content_bytes = bytes_of(contents);
    // A positive column count marks a text screen, whose bytes alternate between character and
    // attribute: "4107" is the character 0x41 with attribute 7.
    if (screen.view.columns > 0) {
        for (std::size_t at = 0; at + 1 < content_bytes.size(); at += 2)
            screen.text_memory.push_back({content_bytes[at], content_bytes[at + 1]});
    } else {
        screen.pixels = content_bytes;
    }
    const std::vector<std::uint8_t> colour_bytes = bytes_of(colours);
    for (std::size_t at = 0; at + 2 < colour_bytes.size(); at += 3)
        screen.colours.push_back({colour_bytes[at], colour_bytes[at + 1], colour_bytes[at + 2]});
    // Set only after the vectors are filled, because adding elements can move their storage.
    screen.view.text_memory = screen.text_memory;
    screen.view.pixels = screen.pixels;
    screen.view.colours = screen.colours;
    return screen;
}

class WasmFrames : public ::testing::TestWithParam<char> {};

TEST_P(WasmFrames, AreTheNativeFramesPresentByPresent) {
    const char digit = GetParam();
    std::ostringstream native;
    // The line must match the format of frame_trace's own output to the character, since the
    // traces are first compared as whole strings.
    run_traced(digit, traced_frames, [&](int present, const ScreenView& screen) {
        char line[40];
        std::snprintf(line, sizeof line, "%d %016llx\n", present,
                      static_cast<unsigned long long>(picture_hash(screen)));
        native << line;
    });
    const std::string wasm = wasm_trace(digit);
    if (wasm == native.str()) return;

    std::istringstream native_lines(native.str()), wasm_lines(wasm);
    std::string native_line, wasm_line;
    int present = 1;
    // Stops at the first difference: if two lines agree and the third does not, present is 3, the
    // numbering run_traced uses.
    while (std::getline(native_lines, native_line) && std::getline(wasm_lines, wasm_line) &&
           native_line == wasm_line) {
        ++present;
    }
    // A trace that ended early leaves the line empty, and a line without a space is no number and
    // hash, so there is no picture to ask for.
    if (wasm_line.empty() || wasm_line.find(' ') == std::string::npos) {
        FAIL() << "the WebAssembly trace stopped at present " << present << ": "
               << wasm.substr(0, 500);
    }
    std::string native_serialized;
    // Only the differing picture is serialized, in a second run, instead of keeping the text of
    // each one from the first.
    run_traced(digit, traced_frames, [&](int at, const ScreenView& screen) {
        if (at == present) native_serialized = serialized(screen);
    });
    const ParsedScreen expected = parsed(native_serialized);
    const ParsedScreen actual = parsed(wasm_trace(digit, std::to_string(present)));
    EXPECT_TRUE(
        same_image(image_of(expected.view), image_of(actual.view),
                   std::string("wasm-digit-") + digit + "-present-" + std::to_string(present)));
    FAIL() << "present " << present << " differs from the native build";
}

INSTANTIATE_TEST_SUITE_P(Digits, WasmFrames, ::testing::Values('1', '5', '9'),
                         [](const auto& info) { return std::string("digit_") + info.param; });

}  // namespace
}  // namespace zorblane::testing
