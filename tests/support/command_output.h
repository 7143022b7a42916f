// SPDX-License-Identifier: GPL-2.0-or-later
// Runs a shell command for tests and returns what it wrote to standard output ("" if it could
// not be started).
#pragma once

#include <string>

namespace zorblane::testing {

std::string output_of(const std::string& command);

// A text as one word of a shell command, in single quotes.
std::string shell_quoted(const std::string& text);

}  // namespace zorblane::testing
