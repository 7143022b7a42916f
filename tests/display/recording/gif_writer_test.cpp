// SPDX-License-Identifier: GPL-2.0-or-later
// GIFs written through the writer and its image encoder into memory, then decoded by giflib: a
// table of pictures that reach every palette size, the code size's growth and the table's
// clearing, all through one encoder as a recording uses it; the blocks players read around the
// images; and a sink's failure or exception reaching the caller as what it was.
#include "display/recording/gif_writer.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <random>
#include <stdexcept>
#include <string>

namespace zorblane {
namespace {

// giflib gets a bare pointer to this as its UserData, so the object has to stay at one address for
// as long as the GIF is open.
struct Memory {
    std::vector<std::uint8_t> bytes;
    std::size_t read = 0;
};

// Hands giflib what it asks for or what is left, whichever is less: with 10 bytes left and 16
// asked for, it copies 10, and the next call returns 0. That short count is how giflib notices a
// GIF that ends too early. Because read grows only by what was copied, it cannot pass the size and
// the subtraction cannot wrap.
int read_memory(GifFileType* gif, GifByteType* into, int size) {
    auto* memory = static_cast<Memory*>(gif->UserData);
    const std::size_t count =
        std::min(static_cast<std::size_t>(size), memory->bytes.size() - memory->read);
    std::memcpy(into, memory->bytes.data() + memory->read, count);
    memory->read += count;
    return static_cast<int>(count);
}

// A GIF as giflib reads it whole, closed when it goes.
struct Decoded {
    explicit Decoded(std::vector<std::uint8_t> bytes) {
        // The bytes must be in place before DGifOpen, which reads the GIF's signature through the
        // callback straight away.
        memory.bytes = std::move(bytes);
        int error = 0;
        gif = DGifOpen(&memory, read_memory, &error);
        if (!gif) throw std::runtime_error(GifErrorString(error));
        if (DGifSlurp(gif) != GIF_OK) {
            // The error is read before DGifCloseFile frees gif. This branch closes the GIF itself
            // because a constructor that throws leaves its object without a destructor call.
            const std::string reason = GifErrorString(gif->Error);
            DGifCloseFile(gif, &error);
            throw std::runtime_error("giflib cannot read it: " + reason);
        }
    }
    ~Decoded() {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
    // A copy would close the same GifFileType a second time, and its UserData would still point
    // into the first object's memory.
    Decoded(const Decoded&) = delete;
    Decoded& operator=(const Decoded&) = delete;

    Memory memory;
    GifFileType* gif = nullptr;
};

// Appends each write to the caller's vector, which is held by reference and must outlive the
// writer. Tests can therefore put encoded images into the same vector between the writer's own
// blocks.
GifSink into(std::vector<std::uint8_t>& bytes) {
    return [&bytes](const std::uint8_t* data, std::size_t size) {
        bytes.insert(bytes.end(), data, data + size);
        return true;
    };
}

TEST(GifWriter, EncodesImagesThatGiflibDecodesForEveryKindOfPicture) {
    // The fixed seed gives the same noise on every run. Both noise cases draw from this one
    // generator, so changing the order of the cases or their sizes changes their pixels.
    std::mt19937 random(7);
    const struct {
        const char* name;
        int width, height, palette_size;
        std::function<std::uint8_t(int x, int y)> pixel;
    } cases[] = {
        {"one pixel of two colours", 1, 1, 2, [](int, int) { return std::uint8_t{1}; }},
        {"one colour, long enough to fill the table", 640, 400, 4,
         [](int, int) { return std::uint8_t{0}; }},
        {"noise of two colours", 300, 200, 2,
         [&](int, int) { return static_cast<std::uint8_t>(random() % 2); }},
        {"noise of 256 colours, clearing the table often", 320, 200, 256,
         [&](int, int) { return static_cast<std::uint8_t>(random() % 256); }},
        {"runs of 16 colours", 640, 400, 16,
         [](int x, int y) { return static_cast<std::uint8_t>((x / 37 + y / 11) % 16); }},
        {"lines on black, placed off the corner", 444, 380, 8,
         [](int x, int y) { return static_cast<std::uint8_t>(x == y || x == 2 * y ? 5 : 0); }},
    };
    GifImageEncoder encoder;  // one for all, as a recording uses it
    for (const auto& test : cases) {
        std::vector<std::uint8_t> pixels;
        for (int y = 0; y < test.height; ++y)
            for (int x = 0; x < test.width; ++x) pixels.push_back(test.pixel(x, y));
        // Kept apart because encode gets pixels as a mutable argument, and because a noise case
        // asked again would give other values.
        const std::vector<std::uint8_t> expected = pixels;
        std::vector<Rgb8> palette;
        // Red tells all entries apart, even at 256 colours. The blue value wraps at a byte: entry
        // 40 gives 280, stored as 24.
        for (int i = 0; i < test.palette_size; ++i)
            palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                               static_cast<std::uint8_t>(i * 7)});
        // Only pictures smaller than the 640 by 400 screen are moved, so that every image still
        // fits: the 444 by 380 one ends at column 447 and row 382.
        const int left = test.width < 640 ? 3 : 0, top = test.height < 400 ? 2 : 0;
        const std::vector<std::uint8_t> block =
            encoder.encode(left, top, test.width, test.height, palette, pixels);

        std::vector<std::uint8_t> file;
        {
            // The order of these calls is the order of the bytes: screen first, then the image put
            // in by hand, then the trailer. The encoder's block goes around the writer, straight
            // into the vector its sink fills.
            GifWriter writer(into(file));
            ASSERT_TRUE(writer.put_screen(640, 400));
            file.insert(file.end(), block.begin(), block.end());
            ASSERT_TRUE(writer.put_trailer());
        }
        const Decoded decoded(file);
        ASSERT_EQ(decoded.gif->ImageCount, 1) << test.name;
        const SavedImage& image = decoded.gif->SavedImages[0];
        EXPECT_EQ(image.ImageDesc.Left, left) << test.name;
        EXPECT_EQ(image.ImageDesc.Top, top) << test.name;
        // Size mismatches stop the test here, since the raster comparison below reads width times
        // height bytes from a bare pointer that carries no length.
        ASSERT_EQ(image.ImageDesc.Width, test.width) << test.name;
        ASSERT_EQ(image.ImageDesc.Height, test.height) << test.name;
        ASSERT_TRUE(image.ImageDesc.ColorMap) << test.name;
        ASSERT_EQ(image.ImageDesc.ColorMap->ColorCount, test.palette_size) << test.name;
        EXPECT_EQ(image.ImageDesc.ColorMap->Colors[test.palette_size - 1].Green,
                  255 - (test.palette_size - 1))
            << test.name;
        // The code size checked next follows the 10-byte image descriptor and three bytes for each
        // colour: with 4 colours it is byte 22 and holds 2, with 256 colours it is byte 778 and
        // holds 8.
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), image.RasterBits)) << test.name;
        // The smallest code size a GIF allows for two colours, the palette's bits for more.
        EXPECT_EQ(block[10 + 3 * palette.size()], std::max(2, GifBitSize(test.palette_size)))
            << test.name;
    }
}

TEST(GifWriter, WritesTheScreenLoopAndControlBlocksPlayersRead) {
    std::vector<std::uint8_t> file;
    GifImageEncoder encoder;
    const std::vector<Rgb8> palette = {{255, 255, 255}, {0, 0, 0}};
    {
        GifWriter writer(into(file));
        ASSERT_TRUE(writer.put_screen(640, 400));
        // The largest count that fits the block's two bytes. They are stored low byte first, so
        // both must come back as 255: 255 | 255 << 8 is 65535.
        ASSERT_TRUE(writer.put_loop(65535));
        // One image has the longest delay and no transparent colour, the other a short delay with
        // colour 1 transparent, so a value carried over from the first control block would show in
        // the second.
        for (const auto& [delay, transparent] :
             {std::pair{65535, std::optional<int>{}}, std::pair{2, std::optional<int>{1}}}) {
            std::uint8_t pixels[2] = {0, 1};
            // A control block applies to the image after it, so it has to be written before that
            // image's block.
            ASSERT_TRUE(writer.put_control(delay, transparent));
            const std::vector<std::uint8_t>& block = encoder.encode(5, 6, 2, 1, palette, pixels);
            file.insert(file.end(), block.begin(), block.end());
        }
        ASSERT_TRUE(writer.put_trailer());
    }
    EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF89a");
    const Decoded decoded(file);
    EXPECT_EQ(decoded.gif->SWidth, 640);
    EXPECT_EQ(decoded.gif->SHeight, 400);
    EXPECT_EQ(decoded.gif->SColorMap, nullptr) << "every image brings its own palette";
    ASSERT_EQ(decoded.gif->ImageCount, 2);
    // The loop block is the first extension before the first image, its data after it.
    const SavedImage& first = decoded.gif->SavedImages[0];
    ASSERT_GE(first.ExtensionBlockCount, 2);
    EXPECT_EQ(first.ExtensionBlocks[0].Function, APPLICATION_EXT_FUNC_CODE);
    // Extension bytes are counted, not ended by a zero, so the string is built from exactly the 11
    // bytes of the identifier and its code.
    EXPECT_EQ(std::string(first.ExtensionBlocks[0].Bytes, first.ExtensionBlocks[0].Bytes + 11),
              "NETSCAPE2.0");
    const ExtensionBlock& loop = first.ExtensionBlocks[1];
    ASSERT_EQ(loop.ByteCount, 3);
    EXPECT_EQ(loop.Bytes[1] | loop.Bytes[2] << 8, 65535);
    const struct { int delay, transparent; } expected[] = {{65535, NO_TRANSPARENT_COLOR}, {2, 1}};
    for (int i = 0; i < 2; ++i) {
        GraphicsControlBlock control{};
        // giflib looks for the control block among the extensions saved with image i and reports
        // an error if there is none, so this also shows that each image got its own.
        ASSERT_EQ(DGifSavedExtensionToGCB(decoded.gif, i, &control), GIF_OK);
        EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT) << "image " << i;
        EXPECT_EQ(control.DelayTime, expected[i].delay) << "image " << i;
        EXPECT_EQ(control.TransparentColor, expected[i].transparent) << "image " << i;
    }
}

TEST(GifWriter, GivesFalseWhenTheSinkFailsAndPassesOnWhatTheSinkThrew) {
    int calls = 0;
    GifWriter failing([&calls](const std::uint8_t*, std::size_t) {
        ++calls;
        return false;
    });
    EXPECT_FALSE(failing.put_screen(640, 400));
    EXPECT_EQ(calls, 1) << "nothing more once a write failed";

    // The return type is spelled out because a lambda that only throws would otherwise return void
    // and not fit a sink that answers with a bool.
    GifWriter throwing([](const std::uint8_t*, std::size_t) -> bool { throw std::bad_alloc(); });
    EXPECT_THROW(throwing.put_screen(640, 400), std::bad_alloc);
}

TEST(GifWriter, LeavesAnUnfinishedGifWithoutATrailer) {
    std::vector<std::uint8_t> file;
    {
        // The writer is destroyed at the end of this block without put_trailer. A destructor that
        // added the closing byte, 0x3B or ';', would make a broken-off recording look complete.
        GifWriter writer(into(file));
        ASSERT_TRUE(writer.put_screen(640, 400));
    }
    ASSERT_FALSE(file.empty());
    EXPECT_NE(file.back(), ';') << "a reader must not take it for a whole GIF";
}

}  // namespace
}  // namespace zorblane
