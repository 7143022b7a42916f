// SPDX-License-Identifier: GPL-2.0-or-later
// The plain frame loop as a program, to be timed beside zorblane: keys from standard input as
// the headless display takes them, a digit for the speed, then frames to the angle limit or
// Escape. The text screens are left out; they cost the same once a run in both.
#include <string>

#include "demo/sequence.h"
#include "display/common/stdin_keys.h"
#include "plain_demo.h"

int main() {
    using namespace zorblane;
    StdinKeys keys(0);
    std::string key;
    for (;;) {
        const KeyPoll polled = keys.poll();
        if (polled.input == InputState::ended) return 0;
        if (!polled.text.empty() && polled.text[0] > '0' && polled.text[0] <= '9') {
            key = polled.text;
            break;
        }
    }
    const float speed = speed_for_key(static_cast<unsigned char>(key[0]));
    plain::Screen screen = plain::prepared_screen();
    FrameGeometry previous;
    PulseState pulse = pulse_start;
    for (float angle = 1; !(angle > angle_limit); angle = next_angle(angle, speed)) {
        plain::frame_step(screen, previous, angle);
        plain::pulse_step(screen, pulse);
        const KeyPoll polled = keys.poll();
        if (polled.input == InputState::ended || polled.text == "\x1b") break;
    }
    return 0;
}
