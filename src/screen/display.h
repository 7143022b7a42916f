// SPDX-License-Identifier: GPL-2.0-or-later
// The seam between the emulated PC and whatever shows it: a display shows the adapter's state,
// hands over waiting keys without ever waiting, sounds the bell and carries console output; and
// what the program that opened it asks around the run, which the demo never does.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// Where the keys come from: the person at the display (with a pipe's keys perhaps besides), or
// every one through standard input, so that the input's end is only a pipe's end.
enum class KeySupply { at_the_display, all_piped };

// Where the run is shown: in the terminal the program was started from (or nowhere), or in a
// place of the display's own, a window, that the terminal outlasts.
enum class ShownIn { terminal_or_nowhere, own_window };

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

    // For the program that opened the display; the defaults suit a display with nothing to add.
    virtual KeySupply key_supply() const { return KeySupply::at_the_display; }
    virtual ShownIn shown_in() const { return ShownIn::terminal_or_nowhere; }
    // After the run, for where nothing will show the final screen once the display closes: keeps
    // it on show until the person is done with it, or until give_up says so. Does nothing where
    // the display cannot keep it, or the keys say that a script drives the run.
    virtual void hold_final_screen(const std::function<bool()>& /*give_up*/) {}
    // What to tell the person once the display has given the terminal back, a line each (what it
    // could not say on the screen without spoiling it, or that it lost its screen).
    virtual std::vector<std::string> notes() const { return {}; }
};

}  // namespace zorblane
