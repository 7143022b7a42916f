// SPDX-License-Identifier: GPL-2.0-or-later
// A text screen as a screen reader should hear it: the rows that show characters, each without
// its leading and trailing blanks, in Unicode. Colours, blink and empty rows are left out; the
// page mirrors it into live text beside the canvas.
#pragma once

#include <string>

#include "screen/screen_view.h"

namespace zorblane {

// The lines joined by '\n'; empty for a graphics screen or a blank one.
std::u32string screen_reader_text(const ScreenView& screen);

}  // namespace zorblane
