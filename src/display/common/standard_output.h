// SPDX-License-Identifier: GPL-2.0-or-later
// The program's text on standard output (help, the version, console output, the final text
// screen), every write checked: the first failure is kept, so that the program can end with
// status 1 and one line saying so. A reader that has gone (EPIPE) is no failure: whoever read
// the output took what they wanted.
#pragma once

#include <string_view>

namespace zorblane {

void write_standard_output(std::string_view text);
// The errno of the first write that failed, 0 while none has.
int standard_output_error();

}  // namespace zorblane
