// SPDX-License-Identifier: GPL-2.0-or-later
// The steps an X window is resized by, asked of the X server in a child process: a terminal
// emulator sets them to its cell (xterm, pangoterm, urxvt, VTE's), which tells the cell where the
// terminal itself does not say.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace zorblane {

struct WindowSteps {
    int width = 0, height = 0;  // in pixels, both above 0
    bool operator==(const WindowSteps&) const = default;
};

// The window's number as WINDOWID gives it, decimal or 0x hexadecimal; nothing for none, 0 or
// anything else.
std::optional<unsigned long> window_number(const std::string& text);

// The resize steps of the window or the nearest window above it that has them (xterm's WINDOWID
// is its text widget, the steps are its top window's), from the server display_name names,
// within limit: the child that asks is killed at the deadline. Nothing where libX11 is missing,
// the server does not answer, the window is gone or no window has steps.
std::optional<WindowSteps> ask_window_steps(const std::string& display_name, unsigned long window,
                                            std::chrono::milliseconds limit);

// How long the display waits for the answer at most: a local server answers in a few
// milliseconds.
inline constexpr std::chrono::milliseconds window_steps_wait{300};

}  // namespace zorblane
