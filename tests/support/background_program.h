// SPDX-License-Identifier: GPL-2.0-or-later
// Runs a shell command line in the background for tests, in its own process group, with its
// standard input a pipe the test holds and its standard output and error kept in files, so that
// a test can act on it while it runs (type keys, close its window, kill the X server under it)
// and then wait for it with a timeout.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace zorblane::testing {

class BackgroundProgram {
  public:
    // Runs command_line with /bin/sh in folder; its output goes to folder/stdout and folder/stderr.
    BackgroundProgram(const std::string& command_line, const std::filesystem::path& folder);
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    // The exit status as the shell shows it (128 + signal for a signal), or -1 when the timeout
    // passed first; the whole process group is then killed.
    int wait_for_exit(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Bytes into its standard input; the pipe stays open until end_input or the exit.
    void type(const std::string& keys);
    void end_input();
    std::string out() const;
    std::string err() const;

  private:
    std::filesystem::path folder_;
    pid_t child_ = -1;
    int input_ = -1;
};

}  // namespace zorblane::testing
