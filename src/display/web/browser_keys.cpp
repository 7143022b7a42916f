// SPDX-License-Identifier: GPL-2.0-or-later
// The browser's key events as PC key texts, and which of them the browser may still act on.
#include "display/web/browser_keys.h"

#include <array>
#include <optional>
#include <utility>

#include "screen/code_page_437.h"

namespace zorblane {
namespace {

constexpr std::array<std::pair<std::string_view, PcKey>, 10> cursor_keys = {{
    {"Home", PcKey::home},
    {"ArrowUp", PcKey::up},
    {"PageUp", PcKey::page_up},
    {"ArrowLeft", PcKey::left},
    {"ArrowRight", PcKey::right},
    {"End", PcKey::end},
    {"ArrowDown", PcKey::down},
    {"PageDown", PcKey::page_down},
    {"Insert", PcKey::insert},
    {"Delete", PcKey::del},
}};

// The one character a key types, if its name is a single UTF-8 character.
std::optional<char32_t> single_character(std::string_view key) {
    if (key.empty()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(key[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (key.size() != length) return std::nullopt;
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
        value = (value << 6) | (static_cast<unsigned char>(key[i]) & 0x3F);
    return value;
}

// Ctrl with these letters closes, opens or reloads tabs and windows, or goes to the address bar.
bool browser_shortcut(char32_t lower) {
    return lower == 'w' || lower == 't' || lower == 'n' || lower == 'l' || lower == 'r' ||
           lower == 'q';
}

int function_key_number(std::string_view key) {
    if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return 0;
    int number = 0;
    for (char digit : key.substr(1)) {
        if (digit < '0' || digit > '9') return 0;
        number = number * 10 + (digit - '0');
    }
    return number >= 1 && number <= 12 ? number : 0;
}

}  // namespace

BrowserKey map_browser_key(std::string_view key, KeyModifiers held) {
    auto give = [](std::string text) {
        return BrowserKey{BrowserKeyAction::key, std::move(text), BrowserDefault::prevented};
    };
    const bool plain = !held.shift && !held.control && !held.alt;
    if (key == "Enter" && held.alt)
        return {BrowserKeyAction::toggle_fullscreen, "", BrowserDefault::prevented};
    if (key == "F11" && plain)
        return {BrowserKeyAction::toggle_fullscreen, "", BrowserDefault::prevented};
    const int number = function_key_number(key);
    if (number && takes_a_screenshot(function_key(number, held)))
        return {BrowserKeyAction::screenshot, "", BrowserDefault::prevented};
    // Reloading and the developer tools stay the browser's.
    if (key == "F5" || key == "F12") return {};
    if (number) return give(function_key(number, held));
    for (const auto& [name, pc] : cursor_keys) {
        if (key == name) return give(pc_key(pc, held));
    }
    if (key == "Escape") return give(control_key(ControlKey::escape, held));
    if (key == "Enter") return give(control_key(ControlKey::enter, held));
    if (key == "Backspace") return give(control_key(ControlKey::backspace, held));
    // Tab and Shift+Tab move between the page's buttons, Ctrl+Tab and Alt+Tab between tabs and
    // windows; the demo has no use for Tab.
    if (key == "Tab") return {};
    const std::optional<char32_t> character = single_character(key);
    if (!character) return {};  // a modifier alone, a dead key, a key the PC does not have
    const char32_t lower = *character >= 'A' && *character <= 'Z' ? *character + 32 : *character;
    if (held.control && held.shift) return {};  // Ctrl+Shift: the browser's own shortcuts
    if (held.control && !held.alt) {
        if (*character >= 32 && *character < 127 && !browser_shortcut(lower)) {
            std::string text = character_key(static_cast<unsigned char>(*character), held);
            if (!text.empty()) return give(std::move(text));
        }
        return {};
    }
    if (held.alt && !held.control) {
        // The demo is told, and the browser still opens its menus.
        if (*character >= 32 && *character < 127) {
            return {BrowserKeyAction::key,
                    character_key(static_cast<unsigned char>(*character), held),
                    BrowserDefault::kept};
        }
        return {};
    }
    // Ctrl+Alt is AltGr on some systems: the character it typed.
    if (auto code = unicode_to_cp437(*character))
        return give(std::string(1, static_cast<char>(*code)));
    return {};
}

}  // namespace zorblane
