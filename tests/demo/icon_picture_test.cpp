// SPDX-License-Identifier: GPL-2.0-or-later
// The icon: a piece of the demo's first frame holding the whole pyramid, its lines kept whole and
// in the screen's own colours at every size.
#include "demo/icon_picture.h"

#include <gtest/gtest.h>

#include <optional>

#include "screen/palette.h"
#include "support/expected_frame.h"

namespace zorblane {
namespace {

Rgb8 colour_at(const IndexedImage& image, int x, int y) {
    return image.palette[image.pixels[static_cast<std::size_t>(y) * image.width + x]];
}

// The first frame's colour at a pixel: the default palette, with the credit line's attribute 14
// still black as the demo sets it before the first pulse.
Rgb8 first_frame_colour(const Framebuffer& frame, int x, int y) {
    const std::uint8_t attribute = frame.at(x, y);
    return attribute == 14 ? Rgb8{} : to_rgb8(default_palette_256()[attribute]);
}

TEST(IconPicture, AtItsCropSideIsASquareOfTheFirstFrameThatHoldsTheWholePyramid) {
    const IndexedImage icon = icon_image(icon_crop_side);
    ASSERT_EQ(icon.width, icon_crop_side);
    ASSERT_EQ(icon.height, icon_crop_side);
    const Framebuffer frame = testing::expected_frame(1.0f);

    std::optional<std::pair<int, int>> found;
    for (int top = 0; !found && top + icon_crop_side <= frame.height(); ++top) {
        for (int left = 0; !found && left + icon_crop_side <= frame.width(); ++left) {
            bool same = true;
            for (int y = 0; same && y < icon_crop_side; ++y)
                for (int x = 0; same && x < icon_crop_side; ++x)
                    same = colour_at(icon, x, y) == first_frame_colour(frame, left + x, top + y);
            if (same) found = {left, top};
        }
    }
    ASSERT_TRUE(found) << "the icon is no square of the first frame";
    const auto [left, top] = *found;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const bool edge = frame.at(x, y) == 1 || frame.at(x, y) == 9;
            const bool inside =
                x >= left && x < left + icon_crop_side && y >= top && y < top + icon_crop_side;
            EXPECT_TRUE(!edge || inside) << "pyramid pixel (" << x << ", " << y << ") is cut off";
        }
    }
}

TEST(IconPicture, DoubleSizeRepeatsEachPixel) {
    const IndexedImage icon = icon_image(icon_crop_side);
    const IndexedImage doubled = icon_image(2 * icon_crop_side);
    for (int y = 0; y < doubled.height; ++y)
        for (int x = 0; x < doubled.width; ++x)
            ASSERT_EQ(colour_at(doubled, x, y), colour_at(icon, x / 2, y / 2)) << x << ", " << y;
}

TEST(IconPicture, SmallSizesKeepTheLinesUnbrokenInTheEdgeColours) {
    const Rgb8 black{}, base = to_rgb8(default_palette_256()[1]),
                        apex = to_rgb8(default_palette_256()[9]);
    for (const int size : {16, 22, 24, 32, 48, 64, 100}) {
        const IndexedImage icon = icon_image(size);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        int lit = 0, first_row = size, last_row = -1, first_column = size, last_column = -1;
        std::vector<bool> row_lit(size);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const Rgb8 colour = colour_at(icon, x, y);
                ASSERT_TRUE(colour == black || colour == base || colour == apex)
                    << "size " << size << ": a blended colour at (" << x << ", " << y << ")";
                if (colour == black) continue;
                ++lit;
                row_lit[y] = true;
                first_row = std::min(first_row, y);
                last_row = std::max(last_row, y);
                first_column = std::min(first_column, x);
                last_column = std::max(last_column, x);
            }
        }
        // The pyramid spans about nine tenths of the square both ways, drawn as lines.
        EXPECT_GE(last_row - first_row + 1, size * 8 / 10) << size;
        EXPECT_GE(last_column - first_column + 1, size * 8 / 10) << size;
        EXPECT_LT(lit, size * size / 2) << size;
        for (int y = first_row; y <= last_row; ++y)
            EXPECT_TRUE(row_lit[y]) << "size " << size << ": a line breaks at row " << y;
    }
}

// At a panel's sizes the screen's one-pixel lines would be a fraction of an icon pixel: they are
// drawn about two icon pixels wide there, so that most lit pixels lie in a lit 2 x 2 block, where
// the larger sizes keep the one-pixel lines, which hardly ever make one.
TEST(IconPicture, APanelsSizesDrawTheEdgesAboutTwoPixelsWide) {
    for (const int size : {16, 24, 32, 48, 64}) {
        const IndexedImage icon = icon_image(size);
        auto lit = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < size && y < size && colour_at(icon, x, y) != Rgb8{};
        };
        int lit_pixels = 0, in_blocks = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                if (!lit(x, y)) continue;
                ++lit_pixels;
                bool block = false;
                for (const int dx : {-1, 0})
                    for (const int dy : {-1, 0})
                        block = block || (lit(x + dx, y + dy) && lit(x + dx + 1, y + dy) &&
                                          lit(x + dx, y + dy + 1) && lit(x + dx + 1, y + dy + 1));
                in_blocks += block;
            }
        }
        const double share = static_cast<double>(in_blocks) / std::max(lit_pixels, 1);
        if (size < 64) {
            EXPECT_GE(share, 0.5) << "size " << size;
        } else {
            EXPECT_LT(share, 0.5) << "size " << size << " as before";
        }
    }
}

TEST(IconPicture, RefusesASizeWithoutPixels) {
    EXPECT_THROW(icon_image(0), std::invalid_argument);
    EXPECT_THROW(icon_image(-16), std::invalid_argument);
}

}  // namespace
}  // namespace zorblane
