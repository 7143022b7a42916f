// SPDX-License-Identifier: GPL-2.0-or-later
// The fuzz targets' checks on every input kept: the corpus they start from and the inputs that
// once broke a check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "decoder_checks.h"

namespace zorblane {
namespace {

// Feeds check the whole bytes of each file found in fuzz/corpus/<target> and
// fuzz/regressions/<target> under the source directory, so a new input needs only its file, no new
// test code.
void replay(const std::string& target, void (*check)(const std::uint8_t*, std::size_t)) {
    int inputs = 0;
    for (const char* kind : {"corpus", "regressions"}) {
        const std::filesystem::path folder =
            std::filesystem::path(ZORBLANE_SOURCE_DIR) / "fuzz" / kind / target;
        // Either folder may be absent; without this test directory_iterator would throw on it.
        if (!std::filesystem::exists(folder)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
            // Names the input file in any failure reported inside check, which itself sees only
            // bytes.
            SCOPED_TRACE(entry.path().string());
            check(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            ++inputs;
        }
    }
    // A misspelt target or a wrong source directory would otherwise pass with nothing replayed.
    EXPECT_GT(inputs, 0);
}

TEST(FuzzRegressions, KeyDecoderHoldsOnEveryKeptInput) {
    replay("key_decoder", check_key_decoder);
}
TEST(FuzzRegressions, TerminalAnswersHoldOnEveryKeptInput) {
    replay("terminal_answers", check_terminal_answers);
}
TEST(FuzzRegressions, TheProbeHoldsOnEveryKeptInput) {
    replay("probe", check_probe);
}

}  // namespace
}  // namespace zorblane
