// SPDX-License-Identifier: GPL-2.0-or-later
// The browser's key events as the PC keyboard's key texts, the same texts the terminal and window
// give: characters by their code page 437 code, Escape 27, Enter 13, Backspace 8,
// Ctrl+letter 1-26, Alt+letter and the cursor and function keys as code 0 and the PC scan code.
// Also says whether the browser may still act on the key: the page keeps scrolling, help and
// find keys from it, but leaves it the keys that close, open or reload tabs, and Tab, which
// moves between the page's buttons.
#pragma once

#include <string>
#include <string_view>

#include "screen/pc_keys.h"

namespace zorblane {

enum class BrowserKeyAction {
    none,  // nothing for the demo
    key,   // text holds the key
    toggle_fullscreen,
    screenshot,
};

enum class BrowserDefault { kept, prevented };

struct BrowserKey {
    BrowserKeyAction action = BrowserKeyAction::none;
    std::string text;
    BrowserDefault browser_default = BrowserDefault::kept;
};

// key is KeyboardEvent.key: the character typed (UTF-8) or the key's name ("ArrowUp", "F5").
BrowserKey map_browser_key(std::string_view key, KeyModifiers modifiers);

}  // namespace zorblane
