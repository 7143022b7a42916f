// SPDX-License-Identifier: GPL-2.0-or-later
// The Debian package is reproducible: scripts/package run twice from the same source, in two
// fresh build folders of different names at different times, gives the same bytes, and lintian
// has nothing to say about it at any level. Two whole builds, so a long test.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/command_output.h"

namespace zorblane {
namespace {

namespace fs = std::filesystem;

std::string bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Package, BuiltTwiceFromTheSameSourceIsTheSameBytesAndLintianClean) {
    const fs::path folder = fs::path(ZORBLANE_TEST_OUTPUT) / "reproducible_package";
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::string packages[2];
    for (int build = 0; build < 2; ++build) {
        const fs::path here = folder / ("build-" + std::to_string(build + 1));
        const std::string log =
            (folder / ("package-" + std::to_string(build + 1) + ".log")).string();
        const int status = std::system(("'" ZORBLANE_SOURCE_DIR "/scripts/package' --build=" +
                                        testing::shell_quoted(here.string()) +
                                        " --output=" + testing::shell_quoted(here.string()) + " >" +
                                        testing::shell_quoted(log) + " 2>&1")
                                           .c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "scripts/package failed (lintian included); see " << log;
        fs::path made;
        for (const auto& entry : fs::directory_iterator(here)) {
            if (entry.path().extension() == ".deb") made = entry.path();
        }
        ASSERT_FALSE(made.empty()) << "no package in " << here;
        packages[build] = bytes_of(made);
    }
    ASSERT_FALSE(packages[0].empty());
    EXPECT_TRUE(packages[0] == packages[1])
        << "the two packages differ: compare them with diffoscope in " << folder;
}

}  // namespace
}  // namespace zorblane
