// SPDX-License-Identifier: GPL-2.0-or-later
// A text of the 320 x 200 screen kept expanded to its eight rows of pixels, so that writing the
// same text in the same colour again is eight row copies rather than a glyph lookup for every
// row of every character. The frame loop writes the same credit line every frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorblane {

class ExpandedText {
  public:
    // Writes the text's 8 x 8 cells from cell, the top left pixel of the first, in a screen of
    // that pitch; expands it first unless it is the text and attribute kept from the last call.
    void draw(std::uint8_t* cell, std::size_t pitch, std::string_view text, std::uint8_t attribute);

  private:
    std::string text_;
    int attribute_ = -1;
    std::vector<std::uint8_t> rows_;  // eight rows of 8 pixels a character
};

}  // namespace zorblane
