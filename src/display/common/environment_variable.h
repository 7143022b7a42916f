// SPDX-License-Identifier: GPL-2.0-or-later
// An environment variable's value as the displays read their surroundings (the terminal's
// variables, the display servers'): a variable that is not set reads as empty, as one set empty.
#pragma once

#include <cstdlib>
#include <string>

namespace zorblane {

inline std::string environment_variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace zorblane
