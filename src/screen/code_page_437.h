// SPDX-License-Identifier: GPL-2.0-or-later
// The PC's character set (code page 437) and its Unicode equivalents, used to pick glyphs out of
// the console fonts and to show or read characters on a Unicode terminal.
#pragma once

#include <cstdint>
#include <optional>

namespace zorblane {

// The Unicode character that code page 437 shows for a code. Code 0 shows as a blank, so it maps
// to U+0020 like code 32; codes 1-31 and 127 are the VGA's picture characters, not controls.
char32_t cp437_to_unicode(std::uint8_t code);

// The code page 437 code of a Unicode character, where one exists. U+0020 gives 32, not 0.
std::optional<std::uint8_t> unicode_to_cp437(char32_t character);

}  // namespace zorblane
