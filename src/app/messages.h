// SPDX-License-Identifier: GPL-2.0-or-later
// The program's one-line messages on standard error. What they echo (arguments, paths) is shown
// with its control characters escaped, so that a message can neither move the cursor nor break
// into several lines.
#pragma once

#include <string>
#include <string_view>

namespace zorblane {

// The text with every control character (C0, DEL, and the C1 range as single bytes) as \n, \t,
// \e or \xHH, and backslashes doubled only where they would be mistaken for such an escape.
std::string printable(std::string_view text);

// Writes "zorblane: MESSAGE" and a line feed to standard error.
void report(std::string_view message);

}  // namespace zorblane
