// SPDX-License-Identifier: GPL-2.0-or-later
// Test folders under the build's test output, and files read whole.
#include "support/scratch_files.h"

#include <fstream>
#include <sstream>

namespace zorblane::testing {

std::filesystem::path fresh_folder(const std::string& suite, const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(ZORBLANE_TEST_OUTPUT) / suite / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::string file_contents(const std::filesystem::path& path) {
    // Through a stream buffer, which gives nothing for a folder where iterators would throw.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace zorblane::testing
