// SPDX-License-Identifier: GPL-2.0-or-later
// Texts kept expanded: whatever was kept before, a write leaves exactly the glyph cells of the
// text and attribute asked for.
#include "screen/expanded_text.h"

#include <gtest/gtest.h>

#include "screen/palette.h"
#include "support/expected_frame.h"
#include "support/image_compare.h"

namespace zorblane {
namespace {

TEST(ExpandedText, WritesTheGlyphCellsOfEachTextAndAttributeWhateverWasKeptBefore) {
    const struct {
        const char* what;
        const char* text;
        int attribute;
    } writes[] = {
        {"the first text", "DRUVO/BRELKOWN SOFTWARE", 14},
        {"the same again", "DRUVO/BRELKOWN SOFTWARE", 14},
        {"the same text in another attribute", "DRUVO/BRELKOWN SOFTWARE", 200},
        {"a shorter text", "100% TELMIR", 200},
        {"a longer text, the whole row", "0123456789012345678901234567890123456789", 3},
        {"the first again", "DRUVO/BRELKOWN SOFTWARE", 14},
    };
    ExpandedText kept;
    for (const auto& write : writes) {
        Framebuffer screen(320, 200), expected(320, 200);
        screen.fill(77);  // every pixel of the cells is written, the others left
        expected.fill(77);
        kept.draw(screen.data() + 8 * 13 * 320 + 8 * 0, 320, write.text,
                  static_cast<std::uint8_t>(write.attribute));
        testing::draw_expected_text(expected, 14, 1, write.text, write.attribute);
        EXPECT_TRUE(testing::same_image(testing::image_from(expected, default_palette_256()),
                                        testing::image_from(screen, default_palette_256()),
                                        "expanded_text"))
            << write.what;
    }
}

}  // namespace
}  // namespace zorblane
