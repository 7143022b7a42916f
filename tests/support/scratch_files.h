// SPDX-License-Identifier: GPL-2.0-or-later
// Files for tests that run the program: a fresh, empty folder of the test's own under the build's
// test output (kept after the run, so a failure's files can be looked at), a folder another user
// can reach, and a file read whole.
#pragma once

#include <filesystem>
#include <string>

namespace zorblane::testing {

// ZORBLANE_TEST_OUTPUT/suite/name, emptied first.
std::filesystem::path fresh_folder(const std::string& suite, const std::string& name);

// A fresh folder under /tmp, which every user can enter, for tests whose programs run as another
// user (nobody, under root): the build may sit below a folder only its owner enters (a clone in
// a 0700 home or mktemp folder). Removed with the object unless the test has failed, so that a
// failure's files can still be looked at.
class SharedFolder {
  public:
    explicit SharedFolder(const std::string& name);
    ~SharedFolder();
    SharedFolder(const SharedFolder&) = delete;
    SharedFolder& operator=(const SharedFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The file's bytes; "" when it cannot be read.
std::string file_contents(const std::filesystem::path& path);

}  // namespace zorblane::testing
