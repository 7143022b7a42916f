// SPDX-License-Identifier: GPL-2.0-or-later
// The seam between the emulated PC and whatever shows it: a display shows the adapter's state,
// hands over waiting keys without ever waiting, sounds the bell and carries console output.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "screen/screen_view.h"
#include "screen/vga_adapter.h"

namespace zorblane {

enum class InputState { open, ended };

// A key text: empty for no key, one character, or code 0 and a scan code for an extended key.
struct KeyPoll {
    std::string text;
    InputState input = InputState::open;  // ended: no key will ever come again
};

enum class Presentation { frame, final_screen };

enum class Redirection { none, input_or_output };

class Display {
  public:
    virtual ~Display() = default;

    // Whether the display can show the graphics modes at all.
    virtual GraphicsModes graphics_modes() const = 0;
    // Whether keyboard input or console output goes elsewhere than a person at a screen.
    virtual Redirection redirection() const = 0;

    // Shows the screen as it stands. Called before every key poll and once at the end; a display
    // that paces waits here, which also turns a busy poll loop into an idle one.
    virtual void present(const ScreenView& screen, Presentation presentation) = 0;
    virtual KeyPoll poll_key() = 0;
    virtual void beep() = 0;
    // Text the program writes through the operating system rather than onto the screen.
    virtual void console_output(std::string_view text) = 0;
    virtual void pause(std::chrono::milliseconds duration) = 0;
};

}  // namespace zorblane
