// Kitty graphics decoded as a terminal would (chunks joined, base64, zlib) and applied to an
// image: after the first frame and after frames sent as changed rectangles, the terminal's
// image must be the picture.
#include "display/terminal/kitty_picture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <string>
#include <vector>

#include "display/terminal/picture_sampling.h"
#include "screen/vga_adapter.h"

namespace zorblane {
namespace {

// Each digit adds six bits at the low end of value, and a byte is taken from the top of the unread
// bits once eight are there. For "TWFu", T is 19 and W is 22: twelve bits with the value 1238,
// whose upper eight give 77, the letter M, and four stay for the next byte.
std::vector<unsigned char> from_base64(std::string_view text) {
    static const std::string digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<unsigned char> bytes;
    // Bits already used are not cleared: they shift out at the top, which is well defined for an
    // unsigned type, and the mask hides them until then.
    unsigned value = 0;
    int bits = 0;
    for (char character : text) {
        if (character == '=') break;
        value = (value << 6) | static_cast<unsigned>(digits.find(character));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<unsigned char>((value >> bits) & 0xFF));
        }
    }
    return bytes;
}

// The terminal's copy of the image, 8-bit RGB, built from the commands it was sent.
struct KittyImage {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    int placements = 0;

    // The ASSERT macros return from this function only, so feed goes on to the next command after
    // a failure here.
    void apply(const std::map<std::string, std::string>& keys, const std::string& payload) {
        ASSERT_EQ(keys.at("f"), "24");
        ASSERT_EQ(keys.at("o"), "z");
        const int w = std::stoi(keys.at("s")), h = std::stoi(keys.at("v"));
        std::vector<unsigned char> packed = from_base64(payload);
        // Sized from s and v at three bytes a pixel: longer data makes uncompress fail, and
        // shorter data shows in the size it writes back.
        std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 3);
        uLongf size = pixels.size();
        ASSERT_EQ(uncompress(pixels.data(), &size, packed.data(), packed.size()), Z_OK);
        ASSERT_EQ(size, pixels.size());
        const std::string action = keys.at("a");
        // Only a whole image sets the size; the edits after it are placed within that size.
        if (action == "T") {
            width = w;
            height = h;
            rgb = pixels;
            ++placements;
            return;
        }
        ASSERT_EQ(action, "f");
        const int x = std::stoi(keys.at("x")), y = std::stoi(keys.at("y"));
        // Keeps the copy below from writing past the right or lower edge of the image.
        ASSERT_LE(x + w, width);
        ASSERT_LE(y + h, height);
        // Source rows are w pixels apart, target rows width pixels apart. In an image 320 wide, a
        // rectangle at x 5, y 2 starts at byte (2 * 320 + 5) * 3 = 1935.
        for (int row = 0; row < h; ++row) {
            std::copy_n(pixels.begin() + row * w * 3, w * 3,
                        rgb.begin() + ((y + row) * width + x) * 3);
        }
    }

    // Replays the graphics commands of a stretch of output.
    void feed(const std::string& out) {
        std::map<std::string, std::string> keys;
        std::string payload;
        std::size_t at = 0;
        while ((at = out.find("\x1b_G", at)) != std::string::npos) {
            const std::size_t end = out.find("\x1b\\", at);
            ASSERT_NE(end, std::string::npos);
            const std::string body = out.substr(at + 3, end - at - 3);
            at = end + 2;
            const std::size_t semicolon = body.find(';');
            std::string control = body.substr(0, semicolon);
            std::map<std::string, std::string> chunk;
            for (std::size_t from = 0; from < control.size();) {
                // With no comma left, find gives npos and min turns it into the end of the text,
                // so the last pair is taken and the loop stops.
                const std::size_t comma = std::min(control.find(',', from), control.size());
                const std::string pair = control.substr(from, comma - from);
                chunk[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
                from = comma + 1;
            }
            // Empty keys mark the start of a command; later chunks add only payload, and their own
            // keys serve just to tell whether more follow.
            if (keys.empty()) keys = chunk;
            if (semicolon != std::string::npos) payload += body.substr(semicolon + 1);
            if (chunk.count("m") && chunk["m"] == "1") continue;
            if (keys.count("s")) apply(keys, payload);  // a=a (show the frame) carries no data
            keys.clear();
            payload.clear();
        }
    }

    void expect_picture(const ScreenView& screen) const {
        const IndexedImage expected = resample(screen, width, height);
        for (int i = 0; i < width * height; ++i) {
            const Rgb8& colour = expected.palette[expected.pixels[static_cast<std::size_t>(i)]];
            const unsigned char* got = &rgb[static_cast<std::size_t>(i) * 3];
            ASSERT_TRUE(got[0] == colour.red && got[1] == colour.green && got[2] == colour.blue)
                << "first differing pixel (" << i % width << ", " << i / width << ")";
        }
    }
};

TEST(KittyPicture, LeavesTheTerminalsImageEqualToThePictureAfterChangedRectangles) {
    VgaAdapter adapter;
    adapter.set_screen_mode(13);
    adapter.draw_line(10, 10, 300, 190, 9);
    const PictureLayout layout = lay_out_picture(80, 25, {8, 16});
    KittyPicture kitty;
    KittyImage terminal;

    std::string out;
    kitty.render(adapter.view(), layout, out);
    terminal.feed(out);
    ASSERT_EQ(terminal.placements, 1);
    ASSERT_EQ(terminal.width, layout.pixel_width);
    terminal.expect_picture(adapter.view());

    // A line erased and another drawn, and a colour changed: only rectangles are sent.
    adapter.draw_line(10, 10, 300, 190, 0);
    adapter.draw_line(150, 50, 20, 150, 1);
    adapter.set_palette(9, 0x3F0000);
    // Without this the first frame would be replayed and its whole image counted as a second
    // placement.
    out.clear();
    kitty.render(adapter.view(), layout, out);
    terminal.feed(out);
    EXPECT_EQ(terminal.placements, 1) << "no new image";
    terminal.expect_picture(adapter.view());
}

}  // namespace
}  // namespace zorblane
