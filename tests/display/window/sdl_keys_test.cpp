// SPDX-License-Identifier: GPL-2.0-or-later
// SDL key presses and text input as the PC's key texts: tables of key codes and modifiers, the
// expected texts from the BIOS's scan code tables; no window is opened.
#include "display/window/sdl_keys.h"

#include <gtest/gtest.h>

namespace zorblane {
namespace {

// The BIOS gives a key without a character as a zero byte and then its scan code, so extended(72)
// is the two bytes 0x00 0x48. For codes above 127, such as 157, the byte 0x9D is what counts,
// whether char is signed or not.
std::string extended(int scan_code) {
    // Braces make a string of exactly these two characters; built from a literal, it would end at
    // the leading zero. The cast is needed because braces refuse to narrow an int to a char.
    return std::string{'\0', static_cast<char>(scan_code)};
}

// The modifier decides what one key does: F12 alone gives scan code 134 and with Ctrl 138, but
// with Shift it saves the screen and gives no text. Ctrl with a letter gives the letter's place in
// the alphabet, so c is 3 and z is 26 (0x1a).
TEST(SdlKeys, MapPressesToKeyTexts) {
    const struct {
        SDL_Keycode key;
        Uint16 modifiers;
        WindowKeyAction action;
        // A std::string and not a const char*, which would make each extended text compare as
        // empty. It is empty where the press itself gives no text, as with a plain 5, whose
        // character comes with SDL's text input.
        std::string text;
    } cases[] = {
        {SDLK_ESCAPE, KMOD_NONE, WindowKeyAction::key, "\x1b"},
        {SDLK_RETURN, KMOD_NONE, WindowKeyAction::key, "\r"},
        {SDLK_KP_ENTER, KMOD_NONE, WindowKeyAction::key, "\r"},
        {SDLK_BACKSPACE, KMOD_NONE, WindowKeyAction::key, "\b"},
        {SDLK_TAB, KMOD_NONE, WindowKeyAction::key, "\t"},
        {SDLK_TAB, KMOD_LSHIFT, WindowKeyAction::key, extended(15)},
        {SDLK_c, KMOD_LCTRL, WindowKeyAction::key, "\x03"},
        {SDLK_a, KMOD_RCTRL, WindowKeyAction::key, "\x01"},
        {SDLK_z, KMOD_LCTRL, WindowKeyAction::key, "\x1a"},
        {SDLK_x, KMOD_LALT, WindowKeyAction::key, extended(45)},
        {SDLK_5, KMOD_LALT, WindowKeyAction::key, extended(124)},
        {SDLK_UP, KMOD_NONE, WindowKeyAction::key, extended(72)},
        {SDLK_DOWN, KMOD_NONE, WindowKeyAction::key, extended(80)},
        {SDLK_LEFT, KMOD_LCTRL, WindowKeyAction::key, extended(115)},
        {SDLK_RIGHT, KMOD_LALT, WindowKeyAction::key, extended(157)},
        {SDLK_HOME, KMOD_NONE, WindowKeyAction::key, extended(71)},
        {SDLK_END, KMOD_LSHIFT, WindowKeyAction::key, extended(79)},
        {SDLK_PAGEUP, KMOD_LCTRL, WindowKeyAction::key, extended(132)},
        {SDLK_PAGEDOWN, KMOD_NONE, WindowKeyAction::key, extended(81)},
        {SDLK_INSERT, KMOD_NONE, WindowKeyAction::key, extended(82)},
        {SDLK_DELETE, KMOD_LCTRL, WindowKeyAction::key, extended(147)},
        {SDLK_F1, KMOD_NONE, WindowKeyAction::key, extended(59)},
        {SDLK_F10, KMOD_NONE, WindowKeyAction::key, extended(68)},
        {SDLK_F1, KMOD_LSHIFT, WindowKeyAction::key, extended(84)},
        {SDLK_F5, KMOD_LALT, WindowKeyAction::key, extended(108)},
        {SDLK_F11, KMOD_LSHIFT, WindowKeyAction::key, extended(135)},
        {SDLK_F12, KMOD_NONE, WindowKeyAction::key, extended(134)},
        {SDLK_F12, KMOD_LCTRL, WindowKeyAction::key, extended(138)},
        {SDLK_5, KMOD_NONE, WindowKeyAction::text_follows, ""},
        {SDLK_a, KMOD_LSHIFT, WindowKeyAction::text_follows, ""},
        {SDLK_F11, KMOD_NONE, WindowKeyAction::toggle_fullscreen, ""},
        {SDLK_RETURN, KMOD_LALT, WindowKeyAction::toggle_fullscreen, ""},
        {SDLK_F5, KMOD_LCTRL, WindowKeyAction::screenshot, ""},
        {SDLK_F12, KMOD_LSHIFT, WindowKeyAction::screenshot, ""},
        {SDLK_LSHIFT, KMOD_LSHIFT, WindowKeyAction::none, ""},
        {SDLK_CAPSLOCK, KMOD_NONE, WindowKeyAction::none, ""},
    };
    for (const auto& test : cases) {
        const WindowKey key = map_key_press(test.key, test.modifiers);
        EXPECT_EQ(key.action, test.action) << "key " << test.key << " with " << test.modifiers;
        EXPECT_EQ(key.text, test.text) << "key " << test.key << " with " << test.modifiers;
    }
}

// SDL gives text as UTF-8, while the expected bytes are code page 437's.
TEST(SdlKeys, TurnTextInputIntoCodePage437) {
    EXPECT_EQ(map_text_input("5"), "5");
    EXPECT_EQ(map_text_input("ab"), "ab");
    // The two bytes are U+00E9, e with an acute accent, which code page 437 holds as the single
    // byte 0x82.
    EXPECT_EQ(map_text_input("\xc3\xa9"), "\x82");
    // A character outside the code page is dropped, with no substitute such as a question mark in
    // its place.
    EXPECT_EQ(map_text_input("\xe2\x82\xac"), "") << "no code for the euro sign";
}

}  // namespace
}  // namespace zorblane
