// Runs a shell command for tests and returns what it wrote to standard output ("" if it could
// not be started).
#pragma once

#include <string>

namespace zorblane::testing {

std::string output_of(const std::string& command);

}  // namespace zorblane::testing
