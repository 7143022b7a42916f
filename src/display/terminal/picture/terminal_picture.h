// SPDX-License-Identifier: GPL-2.0-or-later
// The ways a terminal can be given the graphics screen's picture.
#pragma once

namespace zorblane {

enum class TerminalGraphics { automatic, kitty, sixel, symbols };

}  // namespace zorblane
