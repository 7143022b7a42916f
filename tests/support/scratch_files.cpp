// SPDX-License-Identifier: GPL-2.0-or-later
// Test folders under the build's test output, and files read whole.
#include "support/scratch_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zorblane::testing {

std::filesystem::path fresh_folder(const std::string& suite, const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(ZORBLANE_TEST_OUTPUT) / suite / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

SharedFolder::SharedFolder(const std::string& name) {
    std::string pattern = "/tmp/zorblane-" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
    path_ = pattern;
    chmod(path_.c_str(), 0755);  // mkdtemp makes it 0700
}

SharedFolder::~SharedFolder() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test && test->result()->Failed()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string file_contents(const std::filesystem::path& path) {
    // Through a stream buffer, which gives nothing for a folder where iterators would throw.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace zorblane::testing
