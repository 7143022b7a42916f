// SPDX-License-Identifier: GPL-2.0-or-later
// SDL's key events as the PC keyboard's key texts. Characters come from SDL's text input, so
// keyboard layouts work; everything else from key presses: Escape 27, Enter 13, Backspace 8,
// Tab 9, Ctrl+letter 1-26, Alt+letter and the cursor and function keys as code 0 and the PC scan
// code. Alt+Enter and F11 toggle full screen and Ctrl+F5 takes a screenshot; the demo never sees
// those.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <string>

namespace zorblane {

enum class WindowKeyAction {
    none,          // nothing for the demo
    text_follows,  // a character, which SDL's text input event brings
    key,           // text holds the key
    toggle_fullscreen,
    screenshot,
};

struct WindowKey {
    WindowKeyAction action = WindowKeyAction::none;
    std::string text;
};

WindowKey map_key_press(SDL_Keycode key, Uint16 modifiers);

// Text input (UTF-8) as code page 437 characters; those without a code are dropped.
std::string map_text_input(const char* utf8);

}  // namespace zorblane
