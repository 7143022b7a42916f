// SPDX-License-Identifier: GPL-2.0-or-later
// The PC's key texts for named keys, against the BIOS's scan code tables, written out by hand;
// the same keys from every display are key_sources_test's.
#include "screen/pc_keys.h"

#include <gtest/gtest.h>

namespace zorblane {
namespace {

std::string extended(int scan_code) {
    return std::string{'\0', static_cast<char>(scan_code)};
}

constexpr KeyModifiers none{};
constexpr KeyModifiers shift{true, false, false};
constexpr KeyModifiers alt{false, true, false};
constexpr KeyModifiers control{false, false, true};

TEST(PcKeys, ControlKeysTypeTheirControlCharactersOrTheBiosScanCodes) {
    struct Case {
        ControlKey key;
        KeyModifiers held;
        std::string text;
    };
    const Case cases[] = {
        {ControlKey::escape, none, "\x1b"},    {ControlKey::escape, shift, "\x1b"},
        {ControlKey::enter, none, "\r"},       {ControlKey::enter, control, "\r"},
        {ControlKey::backspace, none, "\b"},   {ControlKey::backspace, alt, extended(14)},
        {ControlKey::tab, none, "\t"},         {ControlKey::tab, shift, extended(15)},
        {ControlKey::tab, alt, extended(165)},
    };
    for (const Case& expected : cases) {
        EXPECT_EQ(control_key(expected.key, expected.held), expected.text)
            << "key " << static_cast<int>(expected.key) << " shift " << expected.held.shift
            << " alt " << expected.held.alt << " control " << expected.held.control;
    }
}

}  // namespace
}  // namespace zorblane
