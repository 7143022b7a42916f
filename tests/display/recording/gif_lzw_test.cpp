// SPDX-License-Identifier: GPL-2.0-or-later
// The LZW code stream, decoded by giflib as a one-image GIF made around it: a table of pixel
// patterns that reach the code size's growth, the table's clearing and every index size, and
// pixels that may be written either way decoding as one of their two indices.
#include "display/recording/gif_lzw.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>

namespace zorblane {
namespace {

struct Memory {
    std::vector<std::uint8_t> bytes;
    std::size_t read = 0;
};

int read_memory(GifFileType* gif, GifByteType* into, int size) {
    auto* memory = static_cast<Memory*>(gif->UserData);
    const std::size_t count =
        std::min(static_cast<std::size_t>(size), memory->bytes.size() - memory->read);
    std::memcpy(into, memory->bytes.data() + memory->read, count);
    memory->read += count;
    return static_cast<int>(count);
}

// The indices giflib decodes from the code stream of a width x height image.
std::vector<std::uint8_t> decoded(const std::vector<std::uint8_t>& data, int width, int height,
                                  int minimum_code_size) {
    Memory memory;
    memory.bytes = {'G', 'I', 'F', '8', '9', 'a'};
    const auto word = [&](int value) {
        memory.bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        memory.bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    };
    word(width);
    word(height);
    memory.bytes.insert(memory.bytes.end(), {0x70, 0, 0, 0x2C});
    word(0);
    word(0);
    word(width);
    word(height);
    const int bits = std::max(1, minimum_code_size);
    memory.bytes.push_back(static_cast<std::uint8_t>(0x80 | (bits - 1)));
    memory.bytes.resize(memory.bytes.size() + 3 * (std::size_t{1} << bits), 0);
    memory.bytes.insert(memory.bytes.end(), data.begin(), data.end());
    memory.bytes.push_back(0x3B);
    int error = 0;
    GifFileType* gif = DGifOpen(&memory, read_memory, &error);
    if (!gif) throw std::runtime_error(GifErrorString(error));
    const int slurped = DGifSlurp(gif);
    std::vector<std::uint8_t> pixels;
    if (slurped == GIF_OK && gif->ImageCount == 1)
        pixels.assign(gif->SavedImages[0].RasterBits,
                      gif->SavedImages[0].RasterBits + static_cast<std::size_t>(width) * height);
    const char* reason = slurped == GIF_OK ? nullptr : GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    if (slurped != GIF_OK)
        throw std::runtime_error(std::string("giflib cannot read it: ") + (reason ? reason : "?"));
    return pixels;
}

TEST(GifLzw, EncodesWhatGiflibDecodesForEveryKindOfPicture) {
    std::mt19937 random(7);
    const struct {
        const char* name;
        int width, height, code_size;
        std::function<std::uint16_t(int x, int y)> pixel;
    } cases[] = {
        {"one pixel", 1, 1, 2, [](int, int) { return std::uint16_t{3}; }},
        {"one colour, long enough to fill the table", 640, 400, 2,
         [](int, int) { return std::uint16_t{0}; }},
        {"noise of two colours", 300, 200, 2,
         [&](int, int) { return static_cast<std::uint16_t>(random() % 2); }},
        {"noise of 256 colours, clearing the table often", 320, 200, 8,
         [&](int, int) { return static_cast<std::uint16_t>(random() % 256); }},
        {"runs of 16 colours", 640, 400, 4,
         [](int x, int y) { return static_cast<std::uint16_t>((x / 37 + y / 11) % 16); }},
        {"lines on black", 444, 380, 3,
         [](int x, int y) { return static_cast<std::uint16_t>(x == y || x == 2 * y ? 5 : 0); }},
    };
    GifLzw lzw;  // one encoder for all, as a recording uses it
    for (const auto& test : cases) {
        std::vector<std::uint16_t> pixels;
        for (int y = 0; y < test.height; ++y)
            for (int x = 0; x < test.width; ++x) pixels.push_back(test.pixel(x, y));
        const std::vector<std::uint8_t> data = lzw.encode(pixels, test.code_size);
        const std::vector<std::uint8_t> back =
            decoded(data, test.width, test.height, test.code_size);
        ASSERT_EQ(back.size(), pixels.size()) << test.name;
        EXPECT_TRUE(std::equal(back.begin(), back.end(), pixels.begin())) << test.name;
    }
}

TEST(GifLzw, WritesAPixelThatMayBeEitherAsOneOfItsTwoIndicesAndNoLonger) {
    // Lines drawn over a screen where most pixels are unchanged: each unchanged pixel may be
    // its own colour (0, 1 or 2) or the transparent index 3.
    std::mt19937 random(11);
    std::vector<std::uint16_t> either, own;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            const std::uint16_t colour = static_cast<std::uint16_t>((x / 50 + y / 30) % 3);
            const bool unchanged = random() % 8 != 0;
            own.push_back(colour);
            either.push_back(unchanged ? colour | either_way : colour);
        }
    }
    GifLzw lzw;
    const std::size_t own_size = lzw.encode(own, 2).size();
    const std::vector<std::uint8_t> data = lzw.encode(either, 2, 3);
    const std::vector<std::uint8_t> back = decoded(data, 400, 300, 2);
    ASSERT_EQ(back.size(), either.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        const int index = either[i] & 0xFF;
        if (either[i] & either_way) {
            ASSERT_TRUE(back[i] == index || back[i] == 3) << "pixel " << i;
        } else {
            ASSERT_EQ(back[i], index) << "pixel " << i;
        }
    }
    EXPECT_LE(data.size(), own_size);
}

}  // namespace
}  // namespace zorblane
