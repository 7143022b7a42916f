// SPDX-License-Identifier: GPL-2.0-or-later
// The same key with the same modifiers gives the same PC key text from every source: a
// terminal's legacy bytes (xterm's encoding), kitty's keyboard protocol, SDL's key presses and
// the browser's key events. One table, each row one key as a person presses it and what the
// BIOS reports for it, with what each source sends for that key; "-" where the source never
// sees the key (the desktop or the browser keeps it, or the window acts on it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/terminal/input/key_decoder.h"
#include "display/web/browser_keys.h"
#include "display/window/sdl_keys.h"

namespace zorblane {
namespace {

using namespace std::chrono_literals;

std::string extended(int scan_code) {
    return std::string{'\0', static_cast<char>(scan_code)};
}

// Every key the terminal's bytes decode to, a lone Escape settled by its delay.
std::string from_terminal(const std::string& bytes) {
    KeyDecoder decoder;
    const auto start = KeyDecoder::Clock::now();
    decoder.feed(bytes, start);
    std::string keys;
    while (auto key = decoder.next_key(start + 1s)) keys += *key;
    return keys;
}

std::string from_sdl(SDL_Keycode key, Uint16 modifiers) {
    const WindowKey mapped = map_key_press(key, modifiers);
    if (mapped.action == WindowKeyAction::text_follows) {
        // SDL's text input brings the character typed (a US layout here).
        const bool capital = (modifiers & KMOD_SHIFT) != 0 && key >= 'a' && key <= 'z';
        return std::string(1, static_cast<char>(capital ? key - 32 : key));
    }
    return mapped.action == WindowKeyAction::key ? mapped.text : "(none)";
}

std::string from_browser(const char* key, KeyModifiers held) {
    const BrowserKey mapped = map_browser_key(key, held);
    return mapped.action == BrowserKeyAction::key ? mapped.text : "(none)";
}

constexpr const char* none = nullptr;  // the source never sees the key

struct Row {
    const char* name;
    std::string pc;  // what the BIOS reports
    const char* xterm;
    const char* kitty;
    SDL_Keycode sdl_key;
    Uint16 sdl_modifiers;
    const char* browser_key;
    KeyModifiers browser_held;
};

TEST(KeySources, GiveThePcKeyTextOfTheSameKeyAndModifiersFromEverySource) {
    const KeyModifiers plain{}, shift{.shift = true}, alt{.alt = true}, control{.control = true},
        control_alt{.alt = true, .control = true};
    const Row rows[] = {
        {"a", "a", "a", "\x1b[97u", SDLK_a, KMOD_NONE, "a", plain},
        {"Shift+A", "A", "A", "\x1b[97;2u", SDLK_a, KMOD_LSHIFT, "A", shift},
        {"Ctrl+C", "\x03", "\x03", "\x1b[99;5u", SDLK_c, KMOD_LCTRL, "c", control},
        {"Ctrl+[", "\x1b", "\x1b", "\x1b[91;5u", SDLK_LEFTBRACKET, KMOD_LCTRL, "[", control},
        {"Ctrl+2", extended(3), none, "\x1b[50;5u", SDLK_2, KMOD_LCTRL, "2", control},
        {"Alt+X", extended(45), "\x1bx", "\x1b[120;3u", SDLK_x, KMOD_LALT, "x", alt},
        {"Alt+1", extended(120),
         "\x1b"
         "1",
         "\x1b[49;3u", SDLK_1, KMOD_LALT, "1", alt},
        {"Ctrl+Alt+A", extended(30), "\x1b\x01", "\x1b[97;7u", SDLK_a, KMOD_LCTRL | KMOD_LALT, none,
         control_alt},  // the browser takes Ctrl+Alt for AltGr
        {"Escape", "\x1b", "\x1b", "\x1b[27u", SDLK_ESCAPE, KMOD_NONE, "Escape", plain},
        {"Enter", "\r", "\r", "\x1b[13u", SDLK_RETURN, KMOD_NONE, "Enter", plain},
        {"Alt+Enter", extended(28), "\x1b\r", "\x1b[13;3u", 0, 0, none, plain},  // full screen
        // The page leaves Tab and Shift+Tab to the browser, to move between its buttons.
        {"Tab", "\t", "\t", "\x1b[9u", SDLK_TAB, KMOD_NONE, none, plain},
        {"Shift+Tab", extended(15), "\x1b[Z", "\x1b[9;2u", SDLK_TAB, KMOD_LSHIFT, none, shift},
        {"Alt+Tab", extended(165), "\x1b\t", "\x1b[9;3u", SDLK_TAB, KMOD_LALT, none, alt},
        {"Backspace", "\b", "\x7f", "\x1b[127u", SDLK_BACKSPACE, KMOD_NONE, "Backspace", plain},
        {"Alt+Backspace", extended(14), "\x1b\x7f", "\x1b[127;3u", SDLK_BACKSPACE, KMOD_LALT,
         "Backspace", alt},
        {"Ctrl+Up", extended(141), "\x1b[1;5A", "\x1b[1;5A", SDLK_UP, KMOD_LCTRL, "ArrowUp",
         control},
        {"Alt+F1", extended(104), "\x1b[1;3P", "\x1b[1;3P", SDLK_F1, KMOD_LALT, "F1", alt},
        {"Shift+F10", extended(93), "\x1b[21;2~", "\x1b[21;2~", SDLK_F10, KMOD_LSHIFT, "F10",
         shift},
        {"Ctrl+Delete", extended(147), "\x1b[3;5~", "\x1b[3;5~", SDLK_DELETE, KMOD_LCTRL, "Delete",
         control},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.xterm) {
            EXPECT_EQ(from_terminal(row.xterm), row.pc) << "xterm's bytes";
        }
        if (row.kitty) {
            EXPECT_EQ(from_terminal(row.kitty), row.pc) << "kitty's keyboard protocol";
        }
        if (row.sdl_key) {
            EXPECT_EQ(from_sdl(row.sdl_key, row.sdl_modifiers), row.pc) << "SDL";
        }
        if (row.browser_key) {
            EXPECT_EQ(from_browser(row.browser_key, row.browser_held), row.pc) << "the browser";
        }
    }
}

}  // namespace
}  // namespace zorblane
