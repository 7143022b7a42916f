// SPDX-License-Identifier: GPL-2.0-or-later
// The browser's key events as the PC's key texts, and which keys the browser keeps: one table of
// KeyboardEvent.key values with the modifiers held, the expected texts written from the BIOS's
// scan code tables rather than from the mapping, so that a slip in either shows.
#include "display/web/browser_keys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

namespace zorblane {
namespace {

constexpr KeyModifiers none{};
constexpr KeyModifiers shift{true, false, false};
constexpr KeyModifiers alt{false, true, false};
constexpr KeyModifiers control{false, false, true};
constexpr KeyModifiers control_alt{false, true, true};

struct KeyCase {
    const char* key;
    KeyModifiers held;
    std::string text;  // what the demo is given; empty for nothing
    BrowserDefault browser_default;
};

std::string extended(int scan_code) {
    return std::string{'\0', static_cast<char>(scan_code)};
}

// What a failure and the test list show of a case: the key and the modifiers, not its bytes.
void PrintTo(const KeyCase& key_case, std::ostream* out) {
    *out << '"' << key_case.key << '"' << (key_case.held.control ? " +Ctrl" : "")
         << (key_case.held.alt ? " +Alt" : "") << (key_case.held.shift ? " +Shift" : "");
}

class BrowserKeys : public ::testing::TestWithParam<KeyCase> {};

// A case's name: the modifiers held and the key, in letters and digits ("Alt_ArrowUp",
// "Shift_Tab", "U00E9" for é), so that a failure says which key and ctest -R can pick one.
std::string case_name(const ::testing::TestParamInfo<KeyCase>& info) {
    const KeyModifiers& held = info.param.held;
    std::string name = std::string(held.control ? "Ctrl_" : "") + (held.alt ? "Alt_" : "") +
                       (held.shift ? "Shift_" : "");
    const std::string_view key = info.param.key;
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(key[at]); };
    for (std::size_t at = 0; at < key.size();) {
        if (std::isalnum(byte(at))) {
            name += key[at++];
        } else if (byte(at) < 0x80) {
            name += key[at] == ' ' ? "Space" : key[at] == '@' ? "At" : "Punctuation";
            ++at;
        } else {
            // A UTF-8 sequence, named by its code point.
            const int length = byte(at) >= 0xf0 ? 4 : byte(at) >= 0xe0 ? 3 : 2;
            unsigned code = byte(at) & (0x7f >> length);
            for (int i = 1; i < length; ++i) code = code << 6 | (byte(at + i) & 0x3f);
            char hex[16];
            std::snprintf(hex, sizeof hex, "U%04X", code);
            name += hex;
            at += length;
        }
    }
    // A name that is a number alone is taken for an index by ctest's listing.
    if (std::isdigit(static_cast<unsigned char>(name.front()))) name = "Digit" + name;
    return name;
}

TEST_P(BrowserKeys, GiveThePcKeyTextAndKeepOnlyTheBrowsersOwnKeys) {
    const KeyCase& expected = GetParam();
    const BrowserKey mapped = map_browser_key(expected.key, expected.held);
    EXPECT_EQ(mapped.text, expected.text);
    EXPECT_EQ(mapped.action,
              expected.text.empty() ? BrowserKeyAction::none : BrowserKeyAction::key);
    EXPECT_EQ(mapped.browser_default, expected.browser_default);
}

// Scan codes from the PC BIOS's tables: Up 72, Ctrl+Up 141, Alt+Up 152, F1 59, Shift+F1 84,
// Ctrl+F1 94, Alt+F1 104, F12 134, Alt+Q 16, Alt+1 120, Alt+Backspace 14.
INSTANTIATE_TEST_SUITE_P(
    Table, BrowserKeys,
    ::testing::Values(KeyCase{"5", none, "5", BrowserDefault::prevented},
                      KeyCase{"a", none, "a", BrowserDefault::prevented},
                      KeyCase{"A", shift, "A", BrowserDefault::prevented},
                      KeyCase{" ", none, " ", BrowserDefault::prevented},
                      KeyCase{"\xc3\xa9", none, "\x82", BrowserDefault::prevented},  // é
                      KeyCase{"\xe2\x82\xac", none, "", BrowserDefault::kept},  // € is not in 437
                      KeyCase{"Escape", none, "\x1b", BrowserDefault::prevented},
                      KeyCase{"Enter", none, "\r", BrowserDefault::prevented},
                      KeyCase{"Backspace", none, "\b", BrowserDefault::prevented},
                      KeyCase{"Backspace", alt, extended(14), BrowserDefault::prevented},
                      KeyCase{"Tab", none, "", BrowserDefault::kept},
                      KeyCase{"Tab", shift, "", BrowserDefault::kept},
                      KeyCase{"Tab", control, "", BrowserDefault::kept},
                      KeyCase{"ArrowUp", none, extended(72), BrowserDefault::prevented},
                      KeyCase{"ArrowUp", control, extended(141), BrowserDefault::prevented},
                      KeyCase{"ArrowUp", alt, extended(152), BrowserDefault::prevented},
                      KeyCase{"PageDown", none, extended(81), BrowserDefault::prevented},
                      KeyCase{"Delete", none, extended(83), BrowserDefault::prevented},
                      KeyCase{"F1", none, extended(59), BrowserDefault::prevented},
                      KeyCase{"F1", shift, extended(84), BrowserDefault::prevented},
                      KeyCase{"F1", control, extended(94), BrowserDefault::prevented},
                      KeyCase{"F1", alt, extended(104), BrowserDefault::prevented},
                      KeyCase{"F3", none, extended(61), BrowserDefault::prevented},
                      KeyCase{"F10", shift, extended(93), BrowserDefault::prevented},
                      KeyCase{"F12", control, "", BrowserDefault::kept},
                      KeyCase{"F5", none, "", BrowserDefault::kept},
                      KeyCase{"F12", none, "", BrowserDefault::kept},
                      KeyCase{"c", control, "\x03", BrowserDefault::prevented},
                      KeyCase{"Z", control, "\x1a", BrowserDefault::prevented},
                      KeyCase{"w", control, "", BrowserDefault::kept},
                      KeyCase{"t", control, "", BrowserDefault::kept},
                      KeyCase{"l", control, "", BrowserDefault::kept},
                      KeyCase{"I", KeyModifiers{true, false, true}, "", BrowserDefault::kept},
                      KeyCase{"q", alt, extended(16), BrowserDefault::kept},
                      KeyCase{"1", alt, extended(120), BrowserDefault::kept},
                      KeyCase{"@", control_alt, "@", BrowserDefault::prevented},  // AltGr
                      KeyCase{"Shift", shift, "", BrowserDefault::kept},
                      KeyCase{"Dead", none, "", BrowserDefault::kept},
                      KeyCase{"Unidentified", none, "", BrowserDefault::kept}),
    case_name);

TEST(BrowserKeys, TakeFullScreenAndScreenshotKeysForThePage) {
    EXPECT_EQ(map_browser_key("F11", none).action, BrowserKeyAction::toggle_fullscreen);
    EXPECT_EQ(map_browser_key("Enter", alt).action, BrowserKeyAction::toggle_fullscreen);
    EXPECT_EQ(map_browser_key("F5", control).action, BrowserKeyAction::screenshot);
    EXPECT_EQ(map_browser_key("F5", control).browser_default, BrowserDefault::prevented);
    EXPECT_EQ(map_browser_key("F12", shift).action, BrowserKeyAction::screenshot);
    EXPECT_EQ(map_browser_key("F12", shift).browser_default, BrowserDefault::prevented);
}

}  // namespace
}  // namespace zorblane
