// SPDX-License-Identifier: GPL-2.0-or-later
// Runs a shell command for tests and returns what it wrote to standard output ("" if it could
// not be started).
#pragma once

#include <chrono>
#include <string>

namespace zorblane::testing {

std::string output_of(const std::string& command);

// The same for a command that should be over in moments (a screenshot, a key, a question to a
// display server or tmux): one still running after the limit is ended, with what it started in
// its process group, and the test fails saying which it was, instead of waiting for ever.
std::string output_of(const std::string& command, std::chrono::seconds limit);
// Far beyond what such a command takes on a loaded machine.
inline constexpr std::chrono::seconds short_command_limit{30};

// A text as one word of a shell command, in single quotes.
std::string shell_quoted(const std::string& text);

}  // namespace zorblane::testing
