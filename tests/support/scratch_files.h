// SPDX-License-Identifier: GPL-2.0-or-later
// Files for tests that run the program: a fresh, empty folder of the test's own under the build's
// test output (kept after the run, so a failure's files can be looked at), and a file read whole.
#pragma once

#include <filesystem>
#include <string>

namespace zorblane::testing {

// ZORBLANE_TEST_OUTPUT/suite/name, emptied first.
std::filesystem::path fresh_folder(const std::string& suite, const std::string& name);

// The file's bytes; "" when it cannot be read.
std::string file_contents(const std::filesystem::path& path);

}  // namespace zorblane::testing
