// SPDX-License-Identifier: GPL-2.0-or-later
// Comparing pictures pixel by pixel. On a mismatch the first differing pixel is named and both
// pictures are written as PNG files into the test output folder, side by side.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "screen/framebuffer.h"
#include "screen/indexed_image.h"
#include "screen/palette.h"

namespace zorblane::testing {

// Compares palette indices and, where both have one, the palettes' colours.
::testing::AssertionResult same_image(const IndexedImage& expected, const IndexedImage& actual,
                                      const std::string& name);

// A 320 x 200 framebuffer as an image with the given palette.
IndexedImage image_from(const Framebuffer& screen, const Palette& palette);

}  // namespace zorblane::testing
