// SPDX-License-Identifier: GPL-2.0-or-later
// The PC keyboard's key texts: a character is its code; an extended key is code 0 and its scan
// code, which depends on Shift, Ctrl and Alt as the BIOS reports them.
#pragma once

#include <string>
#include <string_view>

namespace zorblane {

enum class PcKey { home, up, page_up, left, right, end, down, page_down, insert, del };

// The keys that type a control character, as a key event names them.
enum class ControlKey { escape, enter, backspace, tab };

struct KeyModifiers {
    bool shift = false, alt = false, control = false;
};

std::string extended_key(int scan_code);
// Cursor and editing keys; Shift gives the same codes as no modifier.
std::string pc_key(PcKey key, KeyModifiers modifiers);
// F1 to F12.
std::string function_key(int number, KeyModifiers modifiers);
// Escape 27, Enter 13, Backspace 8, Tab 9; Alt+Enter, Alt+Backspace, Alt+Tab and Shift+Tab their
// scan codes (28, 14, 165, 15).
std::string control_key(ControlKey key, KeyModifiers modifiers);
// A key that types the ASCII character, with the modifiers held, as the BIOS reports it: Alt
// first (alt_key), then Ctrl (letters 1-26, [ \ ] 27-29, @ or 2 scan code 3; nothing for other
// characters), else the character, Shift making a letter a capital. Empty where the PC has no
// such key. Every key source (the terminal's bytes, kitty's key codes, SDL, the browser) maps
// its keys with modifiers through this and control_key, so that they all agree.
std::string character_key(unsigned char character, KeyModifiers modifiers);
// Whether the key saves the screen rather than reaching the demo, in every display: Ctrl+F5, as
// in PC emulators, and Shift+F12, which no desktop's default shortcuts take (Xfce takes Ctrl+F5
// for its fifth workspace).
bool takes_a_screenshot(std::string_view key_text);
// Alt with a character: letters, digits, '-', '=' and a few more have scan codes of their own;
// anything else is the character alone.
std::string alt_key(unsigned char character);

}  // namespace zorblane
