// The palette pulse.
#include "demo/palette_pulse.h"

#include "screen/single.h"

namespace zorblane {

void pulse_step(VgaAdapter& adapter, PulseState& state) {
    if (state.level == 32 || state.level == 0) state.step = -state.step;
    // The mirror is taken before the move, so attribute 13 trails attribute 14 by one frame.
    const float mirror = to_single(32.0L - state.level);
    state.level = to_single(Extended{state.level} + state.step);
    // Both values are 0 to 32, so they fill only the red component.
    adapter.set_palette(14, static_cast<std::int32_t>(round_to_integer(state.level)));
    adapter.set_palette(13, static_cast<std::int32_t>(round_to_integer(mirror)));
}

}  // namespace zorblane
