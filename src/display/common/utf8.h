// SPDX-License-Identifier: GPL-2.0-or-later
// Writing Unicode characters as UTF-8, for terminals and text files.
#pragma once

#include <string>

namespace zorblane {

void append_utf8(char32_t character, std::string& out);

}  // namespace zorblane
