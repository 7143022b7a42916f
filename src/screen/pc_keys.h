// SPDX-License-Identifier: GPL-2.0-or-later
// The PC keyboard's key texts: a character is its code; an extended key is code 0 and its scan
// code, which depends on Shift, Ctrl and Alt as the BIOS reports them.
#pragma once

#include <string>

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
// Escape 27, Enter 13, Backspace 8 (with Alt its scan code), Tab 9 (Shift+Tab and Alt+Tab their
// scan codes), for displays whose key events name these keys rather than give their bytes.
std::string control_key(ControlKey key, KeyModifiers modifiers);
// Alt with a character: letters, digits, '-', '=' and a few more have scan codes of their own;
// anything else is the character alone.
std::string alt_key(unsigned char character);

}  // namespace zorblane
