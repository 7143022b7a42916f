// SPDX-License-Identifier: GPL-2.0-or-later
// The pulse step: the two levels walked up and down in singles and written to attributes 14
// and 13 as red palette colours.
#include "demo/palette_pulse.h"

#include "screen/single.h"

namespace zorblane {

void pulse_step(VgaAdapter& adapter, PulseState& state) {
    if (state.level == 32 || state.level == 0) state.step = -state.step;
    // Every value is a whole number from -1 to 33, so single arithmetic is exact and gives what
    // evaluating with a 64-bit mantissa and rounding to single gives.
    // The mirror is taken before the move, so attribute 13 trails attribute 14 by one frame.
    const float mirror = 32 - state.level;
    state.level += state.step;
    // Both values are 0 to 32, so they fill only the red component.
    adapter.set_palette(14, static_cast<std::int32_t>(round_to_integer(state.level)));
    adapter.set_palette(13, static_cast<std::int32_t>(round_to_integer(mirror)));
}

}  // namespace zorblane
