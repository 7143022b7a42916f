// SPDX-License-Identifier: GPL-2.0-or-later
// The demo's main routine, one straight sequence with two polling loops.
#include "demo/sequence.h"

#include <cstdio>
#include <string>

#include "demo/palette_pulse.h"
#include "demo/pyramid_frame.h"
#include "screen/keyboard.h"
#include "screen/single.h"

namespace zorblane {
namespace {

// Runs the demo from the text intro to the restored screen. One Sequence object goes through
// intro, speed prompt, graphics setup, animation and farewell, and end() follows however they
// finish. Each stretch first records itself in stage_, so an IllegalFunctionCall can be reported
// with that stretch's address. Once the input has ended, a key poll throws InputEnded, which skips
// the remaining stretches.
constexpr char escape = 27;
constexpr std::string_view module_name = "KAVORIN ";
constexpr unsigned code_segment = 0x1A2F;

// The stretches of the routine, each with the code address its error report names: the address
// just behind the call that can fail there.
enum class Stage : unsigned {
    intro = 0x0031,
    prompt = 0x00A6,
    graphics_setup = 0x00F2,
    animation = 0x0158,
    farewell = 0x01D3,
};

// Thrown by a key poll once the input has ended: the run stops where it stands.
struct InputEnded {};

class Sequence {
  public:
    Sequence(VgaAdapter& adapter, Display& display)
        : adapter_(adapter),
          display_(display),
          keyboard_(adapter, display),
          start_mode_(adapter.mode()) {}

    int run() {
        try {
            intro();
            speed_prompt();
            graphics_setup();
            frame_loop();
            farewell();
        } catch (const IllegalFunctionCall& error) {
            // report() polls for keys too, so the input can end inside this handler; the outer
            // InputEnded clause does not cover that, and end() would be skipped.
            try {
                report(error);
            } catch (const InputEnded&) {
            }
        } catch (const InputEnded&) {
        }
        return end();
    }

  private:
    std::string poll_key() {
        KeyPoll polled = keyboard_.poll_key();
        if (polled.input == InputState::ended) throw InputEnded{};
        return polled.text;
    }

    void intro() {
        stage_ = Stage::intro;
        // A default PulseState has step 0 and would never leave level 0, so the start value must
        // be in place before frame_loop().
        pulse_ = pulse_start;
        adapter_.set_cursor_visibility(CursorVisibility::hidden);
        adapter_.clear_screen();
        for (int row = 0; row < 3; ++row) adapter_.print_line("");
        adapter_.print_item(blanks(20));
        adapter_.print_line(banner_text);
        adapter_.print_item(blanks(20));
        adapter_.set_color(9);
        adapter_.print_line(coder_text);
        adapter_.set_color(7);
        adapter_.print_line("");
        adapter_.print_item(blanks(20));
        adapter_.print_line(prompt_text);
    }

    void speed_prompt() {
        stage_ = Stage::prompt;
        for (;;) {
            key_ = poll_key();
            if (key_.empty()) continue;
            const auto code = static_cast<unsigned char>(key_[0]);
            // Accepts codes 49 to 57, the digits 1 to 9. A 0 would give speed 0, and the angle
            // would never advance.
            if (code > 48 && code < 58) break;
            keyboard_.beep();
        }
        speed_ = speed_for_key(static_cast<unsigned char>(key_[0]));
    }

    void graphics_setup() {
        stage_ = Stage::graphics_setup;
        prepare_graphics_screen(adapter_);
    }

    void frame_loop() {
        stage_ = Stage::animation;
        for (angle_ = 1; !(angle_ > angle_limit); angle_ = next_angle(angle_, speed_)) {
            // On the first pass the previous geometry is all zeros, so the erase runs between (0,
            // 0) and the apex at (150, 50).
            frame_step(adapter_, pyramid_, angle_);
            pulse_step(adapter_, pulse_);
            // Polled once per frame, after drawing, so at least one frame appears. Only a lone
            // escape character ends the loop; a longer key text beginning with it does not.
            const std::string key = poll_key();
            if (key.size() == 1 && key[0] == escape) break;
        }
    }

    void farewell() {
        stage_ = Stage::farewell;
        // Straight from the 320 x 200 mode the text mode would have 40 columns.
        adapter_.set_screen_mode(12);
        adapter_.set_screen_mode(0);
        adapter_.clear_screen();
        adapter_.set_color(14);
        adapter_.print_line(farewell_text);
    }

    void console(std::string_view text) {
        adapter_.write_console(text);
        display_.console_output(text);
    }

    void report(const IllegalFunctionCall& error) {
        // The text takes nine characters and a terminator, such as 1A2F:0158 for the animation.
        char address[16];
        std::snprintf(address, sizeof address, "%04X:%04X", code_segment,
                      static_cast<unsigned>(stage_));
        console("\n");
        console(error.what());
        console(" in ");
        console("module ");
        console(module_name);
        console(" at address ");
        console(address);
        console("\n");
        if (display_.redirection() != Redirection::none) return;
        console("\n");
        console("Hit any key to return to system");
        display_.pause(std::chrono::milliseconds(500));
        // Drains keys already waiting until a poll comes back empty, so that only a later key
        // satisfies the second loop.
        while (!poll_key().empty()) {
        }
        while (poll_key().empty()) {
        }
        console("\n");
    }

    // Puts back the mode found at start if it differs (which clears the screen) and shows the
    // cursor where the next text would go.
    int end() {
        adapter_.restore_mode(start_mode_);
        adapter_.set_cursor_visibility(CursorVisibility::shown);
        display_.present(adapter_.view(), Presentation::final_screen);
        return 0;
    }

    VgaAdapter& adapter_;
    Display& display_;
    Keyboard keyboard_;
    ScreenMode start_mode_;
    Stage stage_ = Stage::intro;

    std::string key_;
    float speed_ = 0;
    float angle_ = 0;
    PyramidState pyramid_;
    PulseState pulse_;
};

}  // namespace

// Key 5 has code 53, giving (53 - 48) / 40 = 0.125, so the angles run 1, 1.125, 1.25.
float speed_for_key(unsigned char code) {
    return to_single((static_cast<Extended>(code) - 48.0L) / 40.0L);
}

// Rounded to single at every step, so the rounding carries into the following angles.
float next_angle(float angle, float speed) {
    return to_single(Extended{angle} + speed);
}

void prepare_graphics_screen(VgaAdapter& adapter) {
    adapter.set_screen_mode(13);
    adapter.set_color(13);
    adapter.locate(1, 5);
    adapter.print_line(title_text);
    adapter.set_palette(14, 0);
    // Must stay the current colour when frames begin: frame_step() prints the credit line without
    // choosing one.
    adapter.set_color(14);
}

int run_demo(VgaAdapter& adapter, Display& display) {
    return Sequence(adapter, display).run();
}

}  // namespace zorblane
