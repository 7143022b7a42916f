// SPDX-License-Identifier: GPL-2.0-or-later
// The final text screen of a run shown elsewhere (a window), as lines for the terminal the
// program was started from, in the colours and characters its environment says it shows. The
// terminal is asked nothing and no tmux is run: only a picture needs to know more.
#pragma once

#include <string>

#include "screen/screen_view.h"

namespace zorblane {

std::string text_for_terminal(const ScreenView& screen);

}  // namespace zorblane
