// SPDX-License-Identifier: GPL-2.0-or-later
// Whether a terminal type can move its cursor, from its terminfo entry. Without that it can only
// be written line by line.
#pragma once

#include <string>

namespace zorblane {

bool has_cursor_addressing(const std::string& term);

}  // namespace zorblane
