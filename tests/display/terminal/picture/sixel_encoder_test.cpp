// SPDX-License-Identifier: GPL-2.0-or-later
// The sixel encoder, checked against the format by hand on tiny pictures and against libsixel's
// decoder on a full screen enlarged to the sizes terminals use.
#include "display/terminal/picture/sixel_encoder.h"

#include <gtest/gtest.h>
#include <sixel/sixel.h>

#include <cmath>
#include <cstdlib>
#include <map>

#include "support/image_compare.h"

namespace zorblane {
namespace {

const Rgb8 black{0, 0, 0}, blue{0, 0, 170}, light_blue{85, 85, 255}, red{255, 0, 0};

// A sixel colour component survives only as a percentage.
int percent(int component) {
    return static_cast<int>(component * 100.0 / 255.0 + 0.5);
}

// The picture with each colour reduced to what sixels carry and indices renumbered by colour in
// order of first appearance, so pictures with different palettes compare by what they show.
IndexedImage by_colour(const IndexedImage& image) {
    IndexedImage result{image.width, image.height, {}, {}};
    std::map<std::tuple<int, int, int>, std::uint8_t> index_of;
    std::vector<int> renumbered(image.palette.size(), -1);
    for (const std::uint8_t pixel : image.pixels) {
        if (renumbered.at(pixel) < 0) {
            const Rgb8 colour = image.palette[pixel];
            const auto key =
                std::make_tuple(percent(colour.red), percent(colour.green), percent(colour.blue));
            auto [found, added] = index_of.try_emplace(key, index_of.size());
            if (added) {
                result.palette.push_back({static_cast<std::uint8_t>(std::get<0>(key)),
                                          static_cast<std::uint8_t>(std::get<1>(key)),
                                          static_cast<std::uint8_t>(std::get<2>(key))});
            }
            renumbered[pixel] = found->second;
        }
        result.pixels.push_back(static_cast<std::uint8_t>(renumbered[pixel]));
    }
    return result;
}

IndexedImage decoded(std::string sixels) {
    unsigned char *pixels = nullptr, *palette = nullptr;
    int width = 0, height = 0, colours = 0;
    const SIXELSTATUS status = sixel_decode_raw(reinterpret_cast<unsigned char*>(sixels.data()),
                                                static_cast<int>(sixels.size()), &pixels, &width,
                                                &height, &palette, &colours, nullptr);
    EXPECT_FALSE(SIXEL_FAILED(status));
    IndexedImage image{width, height, {}, {}};
    if (SIXEL_FAILED(status)) return image;
    image.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * height);
    for (int i = 0; i < colours; ++i)
        image.palette.push_back({palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]});
    std::free(pixels);
    std::free(palette);
    return image;
}

IndexedImage picture(int width, int height, std::vector<std::uint8_t> pixels,
                     std::vector<Rgb8> palette) {
    return {width, height, std::move(pixels), std::move(palette)};
}

TEST(SixelEncoder, WritesEachColourOfABandAsOneRunLengthCodedRow) {
    const struct {
        IndexedImage image;
        int width, height;
        std::string expected_body;  // after the header and colour registers
        std::vector<bool> bands = {};
    } cases[] = {
        // Two target rows show source row 0: bits 0 and 1 ('?' + 3 = 'B'); trailing blanks go.
        {picture(2, 1, {1, 0}, {black, blue}), 4, 2, "#0??BB$#1BB"},
        // Four or more equal sixels become a repeat.
        {picture(2, 1, {0, 1}, {black, blue}), 8, 1, "#0!4@$#1!4?!4@"},
        // Seven rows: a second band holds the last row alone.
        {picture(1, 7, {0, 0, 0, 0, 0, 0, 1}, {black, blue}), 1, 7, "#0~-#1@"},
        // Bands left out paint nothing but still move down.
        {picture(1, 13, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}, {black, blue}),
         1,
         13,
         "--#0@",
         {false, false, true}},
        {picture(1, 13, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}, {black, blue}),
         1,
         13,
         "#1~--",
         {true, false, false}},
    };
    for (const auto& test : cases) {
        std::string out;
        append_scaled_sixels(test.image, test.width, test.height, out, test.bands);
        const std::string header = "\x1bP0;1;0q\"1;1;" + std::to_string(test.width) + ";" +
                                   std::to_string(test.height) + "#0;2;0;0;0#1;2;0;0;67";
        EXPECT_EQ(out, header + test.expected_body + "\x1b\\");
    }
}

TEST(SixelEncoder, GivesAttributesOfOneColourOneRegisterAndUnusedOnesNone) {
    // Attributes 3 and 14 are both black, 9 is unused.
    std::vector<Rgb8> palette(16, red);
    palette[3] = palette[14] = black;
    palette[1] = blue;
    std::string out;
    append_scaled_sixels(picture(3, 1, {14, 1, 3}, palette), 3, 1, out);
    EXPECT_EQ(out, "\x1bP0;1;0q\"1;1;3;1#0;2;0;0;67#1;2;0;0;0#0?@$#1@?@\x1b\\");
}

// A screen of the demo's kind: a few colours on black, one-pixel lines at every slope and at
// the edges, so that a wrong column or row shows.
IndexedImage sample_screen() {
    std::vector<Rgb8> palette(256, black);
    palette[1] = blue;
    palette[9] = light_blue;
    palette[13] = red;
    palette[14] = {255, 255, 85};
    IndexedImage image{320, 200, std::vector<std::uint8_t>(320 * 200, 0), palette};
    auto set = [&](int x, int y, std::uint8_t attribute) { image.pixels[y * 320 + x] = attribute; };
    for (int x = 0; x < 320; ++x) {
        set(x, x * 199 / 319, 9);
        set(x, 199 - x * 199 / 319, 1);
        set(x, 0, 13);
    }
    for (int y = 0; y < 200; ++y) set(319, y, 14);
    set(0, 199, 13);
    set(160, 100, 14);
    return image;
}

// Each target pixel shows the source pixel its position falls in.
IndexedImage enlarged(const IndexedImage& image, int width, int height) {
    IndexedImage result{width, height, {}, image.palette};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int source_x = static_cast<int>(std::floor(x * double(image.width) / width));
            const int source_y = static_cast<int>(std::floor(y * double(image.height) / height));
            result.pixels.push_back(image.pixels[source_y * image.width + source_x]);
        }
    }
    return result;
}

TEST(SixelEncoder, DecodesToTheScreenEnlargedPixelForPixel) {
    const IndexedImage screen = sample_screen();
    const struct {
        int width, height;
    } sizes[] = {{320, 200}, {536, 400}, {1000, 750}, {1001, 749}};
    for (const auto [width, height] : sizes) {
        std::string out;
        append_scaled_sixels(screen, width, height, out);
        const std::string name =
            "sixel_encoder_" + std::to_string(width) + "x" + std::to_string(height);
        EXPECT_TRUE(testing::same_image(by_colour(enlarged(screen, width, height)),
                                        by_colour(decoded(out)), name));
    }
}

TEST(SixelEncoder, WritesNothingForAnEmptyPictureOrTarget) {
    std::string out;
    append_scaled_sixels(IndexedImage{}, 10, 10, out);
    append_scaled_sixels(picture(1, 1, {0}, {black}), 0, 10, out);
    EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace zorblane
