// SPDX-License-Identifier: GPL-2.0-or-later
// SDL's key presses and text input as PC key texts, and the window's own keys (full screen,
// screenshot) kept from the demo.
#include "display/window/sdl_keys.h"

#include <cstring>

#include "screen/code_page_437.h"
#include "screen/pc_keys.h"

namespace zorblane {

// Turns SDL's key presses and text input into the key texts the demo reads, with each typed
// character delivered once. A press is tested for the window's own combinations first, then as a
// function, named or character key. A character key without Ctrl or Alt yields only text_follows,
// and its character arrives through map_text_input(), which decodes UTF-8 into code page 437
// bytes.
WindowKey map_key_press(SDL_Keycode key, Uint16 modifiers) {
    const KeyModifiers held{(modifiers & KMOD_SHIFT) != 0, (modifiers & KMOD_ALT) != 0,
                            (modifiers & KMOD_CTRL) != 0};
    auto give = [](std::string text) { return WindowKey{WindowKeyAction::key, std::move(text)}; };
    // Has to come before the switch, which would pass Alt+Enter on as an ordinary Enter.
    if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && held.alt)
        return {WindowKeyAction::toggle_fullscreen, ""};
    // With Shift, Ctrl or Alt held, F11 goes on to the function keys below.
    if (key == SDLK_F11 && !held.shift && !held.control && !held.alt)
        return {WindowKeyAction::toggle_fullscreen, ""};
    // SDL numbers F1 to F12 consecutively, so F5 gives 4 + 1 = 5.
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        std::string text = function_key(static_cast<int>(key - SDLK_F1) + 1, held);
        if (takes_a_screenshot(text)) return {WindowKeyAction::screenshot, ""};
        return give(std::move(text));
    }
    switch (key) {
        case SDLK_ESCAPE:
            return give(control_key(ControlKey::escape, held));
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return give(control_key(ControlKey::enter, held));
        case SDLK_BACKSPACE:
            return give(control_key(ControlKey::backspace, held));
        case SDLK_TAB:
            return give(control_key(ControlKey::tab, held));
        case SDLK_HOME:
            return give(pc_key(PcKey::home, held));
        case SDLK_UP:
            return give(pc_key(PcKey::up, held));
        case SDLK_PAGEUP:
            return give(pc_key(PcKey::page_up, held));
        case SDLK_LEFT:
            return give(pc_key(PcKey::left, held));
        case SDLK_RIGHT:
            return give(pc_key(PcKey::right, held));
        case SDLK_END:
            return give(pc_key(PcKey::end, held));
        case SDLK_DOWN:
            return give(pc_key(PcKey::down, held));
        case SDLK_PAGEDOWN:
            return give(pc_key(PcKey::page_down, held));
        case SDLK_INSERT:
            return give(pc_key(PcKey::insert, held));
        case SDLK_DELETE:
            return give(pc_key(PcKey::del, held));
        default:
            break;
    }
    // Keys that type a character: with Ctrl or Alt the PC makes a key of its own, otherwise the
    // character comes as text input.
    if (key >= 32 && key < 127) {
        if (held.alt || held.control) {
            std::string text = character_key(static_cast<unsigned char>(key), held);
            if (text.empty()) return {};
            return give(std::move(text));
        }
        // Giving the text here too would type the character twice.
        return {WindowKeyAction::text_follows, ""};
    }
    return {};
}

std::string map_text_input(const char* utf8) {
    std::string keys;
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
    const std::size_t size = std::strlen(utf8);
    for (std::size_t at = 0; at < size;) {
        const unsigned char lead = bytes[at];
        const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        // The mask strips the length bits from the lead byte. For C3 A9 (é), C3 & 1F is 3, and the
        // loop makes (3 << 6) | 29 = E9, all in hexadecimal but the shift.
        char32_t value = length == 1 ? lead : lead & (0x7F >> length);
        // The bound on size keeps a sequence cut short from reading past the string's end.
        for (int i = 1; i < length && at + static_cast<std::size_t>(i) < size; ++i) {
            value = (value << 6) | (bytes[at + static_cast<std::size_t>(i)] & 0x3F);
        }
        at += static_cast<std::size_t>(length);
        // A character with no place in code page 437 is dropped, so the result can be empty.
        if (auto code = unicode_to_cp437(value)) keys += static_cast<char>(*code);
    }
    return keys;
}

}  // namespace zorblane
