// SPDX-License-Identifier: GPL-2.0-or-later
// The frame that turns one picture into the next: nothing for pictures that look the same, the
// rectangle of changed colours (a palette change counts where it shows), a palette of only the
// colours needed, and transparency only where it shortens the image. That the frames drawn over
// each other give the pictures back is checked here on pictures made to reach each way of writing
// the unchanged pixels, read back as a player shows them, and on whole recordings
// (gif_recorder_test).
#include "display/recording/gif_frame.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "support/gif_reader.h"
#include "support/scratch_files.h"

namespace zorblane {
namespace {

// A 64 x 48 picture of index 0 with a palette of 16 greys.
IndexedImage blank() {
    IndexedImage image;
    image.width = 64;
    image.height = 48;
    image.pixels.assign(64 * 48, 0);
    for (int i = 0; i < 16; ++i) {
        const auto level = static_cast<std::uint8_t>(i * 17);
        image.palette.push_back({level, level, level});
    }
    return image;
}

void set(IndexedImage& image, int x, int y, std::uint8_t index) {
    image.pixels[static_cast<std::size_t>(y) * image.width + x] = index;
}

TEST(GifFrame, GivesNoFrameForAPictureThatLooksTheSame) {
    const IndexedImage shown = blank();
    IndexedImage blank_again = blank();
    IndexedImage renumbered = blank();
    renumbered.palette[5] = renumbered.palette[0];
    std::fill(renumbered.pixels.begin(), renumbered.pixels.end(), 5);
    IndexedImage unused_colour_changed = blank();
    unused_colour_changed.palette[9] = {255, 0, 0};
    GifImageEncoder encoder;
    for (const IndexedImage* next : {&blank_again, &renumbered, &unused_colour_changed}) {
        EXPECT_TRUE(looks_the_same(shown, *next));
        EXPECT_FALSE(gif_image(&shown, *next, encoder));
    }
}

TEST(GifFrame, DrawsOnlyTheRectangleWhoseColoursChanged) {
    const IndexedImage shown = [] {
        IndexedImage image = blank();
        set(image, 30, 40, 7);
        return image;
    }();
    IndexedImage drawn = shown;
    set(drawn, 10, 5, 3);
    set(drawn, 20, 9, 4);
    IndexedImage recoloured = shown;
    recoloured.palette[7] = {255, 0, 0};
    const struct {
        const char* name;
        const IndexedImage& next;
        int left, top, width, height;
    } cases[] = {{"two pixels drawn", drawn, 10, 5, 11, 5},
                 {"the palette entry of one pixel changed", recoloured, 30, 40, 1, 1}};
    GifImageEncoder encoder;
    for (const auto& test : cases) {
        EXPECT_FALSE(looks_the_same(shown, test.next)) << test.name;
        const std::optional<GifImage> image = gif_image(&shown, test.next, encoder);
        ASSERT_TRUE(image) << test.name;
        EXPECT_EQ(image->left, test.left) << test.name;
        EXPECT_EQ(image->top, test.top) << test.name;
        EXPECT_EQ(image->width, test.width) << test.name;
        EXPECT_EQ(image->height, test.height) << test.name;
    }
}

TEST(GifFrame, StartsWithTheWholePictureInTheColoursItUses) {
    IndexedImage first = blank();
    set(first, 1, 1, 15);
    set(first, 2, 1, 15);
    GifImageEncoder encoder;
    const std::optional<GifImage> image = gif_image(nullptr, first, encoder);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width * image->height, 64 * 48);
    EXPECT_FALSE(image->transparent);
    EXPECT_EQ(image->palette.size(), 2u) << "black and white alone";
    EXPECT_EQ(image->data[10 + 3 * image->palette.size()], 2)
        << "the smallest code size a GIF allows, after the descriptor and the palette";
}

TEST(GifFrame, LeavesUnchangedPixelsTransparentOnlyWhereThatIsShorter) {
    // A noisy background of 16 colours, and a dot of white in each corner on the next picture:
    // the unchanged noise between is far shorter as transparency.
    std::mt19937 random(3);
    IndexedImage noisy = blank();
    for (std::uint8_t& pixel : noisy.pixels) pixel = static_cast<std::uint8_t>(random() % 15);
    IndexedImage dotted = noisy;
    set(dotted, 0, 0, 15);
    set(dotted, 63, 47, 15);
    // Lines on black erased and drawn again: every unchanged colour is one the changed pixels
    // need anyway, so a transparent index would only cost.
    IndexedImage lines = blank();
    for (int x = 0; x < 64; ++x) set(lines, x, x * 47 / 63, 9);
    IndexedImage moved = blank();
    for (int x = 0; x < 64; ++x) set(moved, x, 47 - x * 47 / 63, 9);
    GifImageEncoder encoder;
    const std::optional<GifImage> on_noise = gif_image(&noisy, dotted, encoder);
    ASSERT_TRUE(on_noise);
    ASSERT_TRUE(on_noise->transparent);
    EXPECT_EQ(on_noise->palette.size(), 2u) << "white and the transparent index";
    EXPECT_LT(on_noise->data.size(), 10u + 3 * 2 + 64) << "the descriptor, the palette, the codes";
    const std::optional<GifImage> on_black = gif_image(&lines, moved, encoder);
    ASSERT_TRUE(on_black);
    EXPECT_FALSE(on_black->transparent);
}

// What a player shows after the GIF of shown and then next, pixel by pixel.
std::vector<Rgb8> played(const IndexedImage& shown, const IndexedImage& next) {
    std::vector<std::uint8_t> bytes;
    GifWriter writer([&bytes](const std::uint8_t* data, std::size_t size) {
        bytes.insert(bytes.end(), data, data + size);
        return true;
    });
    GifImageEncoder encoder;
    EXPECT_TRUE(writer.put_screen(shown.width, shown.height));
    for (const std::optional<GifImage>& image :
         {gif_image(nullptr, shown, encoder), gif_image(&shown, next, encoder)}) {
        if (!image) continue;
        EXPECT_TRUE(writer.put_control(2, image->transparent));
        bytes.insert(bytes.end(), image->data.begin(), image->data.end());
    }
    EXPECT_TRUE(writer.put_trailer());
    const std::filesystem::path path = testing::fresh_folder("gif_frame", "played") / "two.gif";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return testing::read_gif_pictures(path).back().pixels;
}

std::vector<Rgb8> colours_of(const IndexedImage& image) {
    std::vector<Rgb8> colours;
    for (const std::uint8_t pixel : image.pixels) colours.push_back(image.palette[pixel]);
    return colours;
}

TEST(GifFrame, ShowsTheNextPictureOnceDrawnOverTheShownOne) {
    std::mt19937 random(5);
    IndexedImage noisy = blank();
    for (std::uint8_t& pixel : noisy.pixels) pixel = static_cast<std::uint8_t>(random() % 12);
    // New colours and some the unchanged noise has, scattered over a band: unchanged pixels of
    // those may be written in their own colour or left transparent, the others only left.
    IndexedImage banded = noisy;
    for (int y = 10; y < 30; ++y)
        for (int x = 5; x < 60; ++x)
            if (random() % 3 == 0)
                set(banded, x, y, static_cast<std::uint8_t>(random() % 8 * 3 % 16));
    IndexedImage recoloured = noisy;
    recoloured.palette[3] = {255, 0, 0};
    IndexedImage renumbered = noisy;  // index 13 shows what 2 showed, then a dot of 14
    renumbered.palette[13] = renumbered.palette[2];
    std::replace(renumbered.pixels.begin(), renumbered.pixels.end(), std::uint8_t{2},
                 std::uint8_t{13});
    set(renumbered, 40, 40, 14);
    IndexedImage lines = blank(), moved = blank();
    for (int x = 0; x < 64; ++x) set(lines, x, x * 47 / 63, 9);
    for (int x = 0; x < 64; ++x) set(moved, x, 47 - x * 47 / 63, 9);
    const struct {
        const char* name;
        const IndexedImage& shown;
        const IndexedImage& next;
    } cases[] = {
        {"colours old and new scattered over noise", noisy, banded},
        {"a palette entry of the noise changed", noisy, recoloured},
        {"the noise renumbered and a dot drawn", noisy, renumbered},
        {"lines erased and drawn again on black", lines, moved},
    };
    for (const auto& test : cases)
        EXPECT_EQ(played(test.shown, test.next), colours_of(test.next)) << test.name;
}

}  // namespace
}  // namespace zorblane
