// SPDX-License-Identifier: GPL-2.0-or-later
// The pulse step: rewrites attributes 14 and 13 once a frame so the two texts of the graphics
// screen glow and fade in opposite phase, repeating every 64 frames.
#pragma once

#include "screen/vga_adapter.h"

namespace zorblane {

struct PulseState {
    float level = 0;  // red level of attribute 14, 0 to 32
    float step = 0;   // +1 or -1
};

inline constexpr PulseState pulse_start{1, 1};

void pulse_step(VgaAdapter& adapter, PulseState& state);

}  // namespace zorblane
