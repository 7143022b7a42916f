// SPDX-License-Identifier: GPL-2.0-or-later
// Kitty graphics as the terminal would apply them: every command decoded (base64, inflate) onto a
// model of the image, which must show the screen after each frame, with every frame edit in one
// escape, as kitty 0.26 needs.
#include "display/terminal/picture/kitty_picture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <random>

#include "screen/vga_adapter.h"
#include "support/image_compare.h"

namespace zorblane {
namespace {

// Sixels and kitty images are placed by the cursor, whatever the terminal's width.
constexpr int terminal_columns = 80;

// One command after joining: the keys come from its first escape, the data from all of them. The
// count of escapes is kept since joining hides it and an edit may use only one.
struct Command {
    std::map<std::string, std::string> keys;
    std::string data;  // base64
    int escapes = 0;
};

// The graphics commands in the output, chunks joined.
std::vector<Command> commands_in(const std::string& out) {
    std::vector<Command> commands;
    // True after an escape with m=1, when the next one extends the last command instead of opening
    // a new one.
    bool continuing = false;
    for (std::size_t at = out.find("\x1b_G"); at != std::string::npos;
         at = out.find("\x1b_G", at)) {
        const std::size_t end = out.find("\x1b\\", at);
        const std::string body = out.substr(at + 3, end - at - 3);
        at = end;
        const std::size_t semicolon = body.find(';');
        if (!continuing) commands.emplace_back();
        Command& command = commands.back();
        ++command.escapes;
        std::string keys = body.substr(0, semicolon);
        std::map<std::string, std::string> chunk_keys;
        // Running up to and including the size lets empty keys pass as one pair without an equals
        // sign, which is skipped; after the last pair start is size + 1 and the loop ends.
        for (std::size_t start = 0; start <= keys.size();) {
            std::size_t comma = keys.find(',', start);
            if (comma == std::string::npos) comma = keys.size();
            const std::string pair = keys.substr(start, comma - start);
            const std::size_t equals = pair.find('=');
            if (equals != std::string::npos)
                chunk_keys[pair.substr(0, equals)] = pair.substr(equals + 1);
            start = comma + 1;
        }
        if (!continuing) command.keys = chunk_keys;
        if (semicolon != std::string::npos) command.data += body.substr(semicolon + 1);
        continuing = chunk_keys.count("m") && chunk_keys["m"] == "1";
    }
    return commands;
}

// The caller works out size from the rectangle. EXPECT is used as ASSERT cannot stand in a
// function that returns a value; after a failure the result still has size bytes, so the copy in
// apply stays inside it.
std::vector<unsigned char> inflated(const std::string& base64, std::size_t size) {
    std::vector<unsigned char> bytes;
    unsigned value = 0;
    int bits = 0;
    for (const char c : base64) {
        const std::string digits =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const std::size_t digit = digits.find(c);
        if (digit == std::string::npos) continue;  // padding
        value = value << 6 | static_cast<unsigned>(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<unsigned char>(value >> bits & 255));
        }
    }
    std::vector<unsigned char> raw(size);
    uLongf raw_size = size;
    EXPECT_EQ(uncompress(raw.data(), &raw_size, bytes.data(), bytes.size()), Z_OK);
    EXPECT_EQ(raw_size, size);
    return raw;
}

// What kitty holds: one image, RGB, written whole by a=T and in rectangles by a=f.
struct ModelImage {
    // Width and height are pixels of the image; columns and rows are the cells the terminal
    // stretches it over.
    int width = 0, height = 0, columns = 0, rows = 0;
    std::vector<unsigned char> rgb;

    void apply(const std::string& out) {
        for (Command& command : commands_in(out)) {
            const std::string action = command.keys["a"];
            if (action != "T" && action != "f") continue;
            // Only an edit has an offset; a whole image is written from the corner, so both can
            // share the copy below.
            const int x = action == "f" ? std::stoi(command.keys["x"]) : 0;
            const int y = action == "f" ? std::stoi(command.keys["y"]) : 0;
            const int w = std::stoi(command.keys["s"]), h = std::stoi(command.keys["v"]);
            ASSERT_EQ(command.keys["o"], "z");
            // Must come before the copy, which finds each row by width and needs rgb at its full
            // size.
            if (action == "T") {
                width = w;
                height = h;
                columns = std::stoi(command.keys["c"]);
                rows = std::stoi(command.keys["r"]);
                rgb.assign(static_cast<std::size_t>(w) * h * 3, 0);
            } else {
                EXPECT_EQ(command.escapes, 1) << "an edit of " << w << " x " << h << " at (" << x
                                              << ", " << y << ") in several chunks";
            }
            const std::vector<unsigned char> data =
                inflated(command.data, static_cast<std::size_t>(w) * h * 3);
            for (int row = 0; row < h; ++row) {
                std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(row) * w * 3, w * 3,
                            rgb.begin() + (static_cast<std::ptrdiff_t>(y + row) * width + x) * 3);
            }
        }
    }
};

// The two pictures with their colours numbered alike, so that they compare colour by colour.
std::pair<IndexedImage, IndexedImage> comparable(const ScreenView& screen,
                                                 const ModelImage& model) {
    // One map serves both pictures, so a colour gets the same number in each, whatever palette
    // entry it came from. Numbers are eight bits, enough for 256 different colours in the two
    // together.
    std::map<std::tuple<int, int, int>, std::uint8_t> index_of;
    auto index = [&](int red, int green, int blue) {
        // The size is read before the insertion, so the first new colour gets 0, the next 1; a
        // known colour keeps its number.
        return index_of.try_emplace({red, green, blue}, index_of.size()).first->second;
    };
    IndexedImage expected{screen.width, screen.height, {}, {}};
    for (const std::uint8_t pixel : screen.pixels) {
        const Rgb8 colour = screen.colours[pixel];
        expected.pixels.push_back(index(colour.red, colour.green, colour.blue));
    }
    IndexedImage actual{model.width, model.height, {}, {}};
    for (std::size_t at = 0; at + 2 < model.rgb.size(); at += 3)
        actual.pixels.push_back(index(model.rgb[at], model.rgb[at + 1], model.rgb[at + 2]));
    return {expected, actual};
}

PictureLayout layout_of(int left, int top, int columns, int rows, int pixel_width,
                        int pixel_height) {
    return {left, top, columns, rows, pixel_width, pixel_height};
}

// The picture and the model live through all steps, so each frame's edits apply to what the
// earlier ones left, and the order of the steps matters.
TEST(KittyPicture, SendsTheScreenOnceAndThenEditsThatBringItUpToDate) {
    VgaAdapter adapter;
    adapter.set_screen_mode(13);
    const PictureLayout layout = layout_of(6, 0, 67, 25, 536, 400);
    KittyPicture picture;
    ModelImage model;
    std::mt19937 random(7);
    // Each step changes the screen as a frame of the demo might, or more.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"first frame", [&] { adapter.draw_line(10, 10, 300, 190, 9); }},
        {"a line moved",
         [&] {
             adapter.draw_line(10, 10, 300, 190, 0);
             // Drawn in colour 1 so that the next step's palette change shows on the screen
             // although no pixel's index changes.
             adapter.draw_line(20, 180, 310, 5, 1);
         }},
        {"a colour changed", [&] { adapter.set_palette(1, 0x3f0000); }},
        {"a noisy block too big for one escape",
         [&] {
             // Both ends of each line are the same point, with x from 40 to 279, y from 30 to 169
             // and a colour from 0 to 15. Scattered colours compress poorly, which makes the
             // changed area's data large.
             for (int i = 0; i < 4000; ++i) {
                 const float x = 40 + random() % 240, y = 30 + random() % 140;
                 adapter.draw_line(x, y, x, y, static_cast<int>(random() % 16));
             }
         }},
        {"nothing changed", [] {}},
    };
    // Summed over all steps: the first frame must bring it to 1 and no later one may add to it.
    int whole_images = 0;
    for (const auto& [name, step] : steps) {
        step();
        std::string out;
        picture.render(adapter.view(), layout, terminal_columns, out);
        model.apply(out);
        for (Command& command : commands_in(out)) whole_images += command.keys["a"] == "T";
        EXPECT_EQ(whole_images, 1) << name << ": the image was sent again";
        // The image keeps the screen's 320 pixels although the layout is 536 wide; the terminal
        // does the enlarging.
        ASSERT_EQ(model.width, 320) << name;
        EXPECT_EQ(model.columns, 67) << name;
        EXPECT_EQ(model.rows, 25) << name;
        const auto [expected, actual] = comparable(adapter.view(), model);
        EXPECT_TRUE(testing::same_image(expected, actual, std::string("kitty_") + name)) << name;
        if (std::string(name) == "nothing changed") {
            EXPECT_EQ(out, "");
        }
        if (std::string(name) == "a noisy block too big for one escape") {
            EXPECT_GT(commands_in(out).size(), 2u) << "the block was not split";
        }
    }
}

// One KittyPicture meets three layouts in turn over an unchanged screen, so after the first round
// only the change of layout calls for a whole image.
TEST(KittyPicture, StartsAgainWhereTheLayoutMovesAndResamplesOnlyWhenSmallerThanTheScreen) {
    VgaAdapter adapter;
    adapter.set_screen_mode(13);
    adapter.draw_line(0, 100, 319, 100, 14);
    KittyPicture picture;
    const struct {
        PictureLayout layout;
        // The screen's own size where the layout has at least as many pixels, as 536 x 400 does;
        // 160 x 112 is smaller than 320 x 200, so the image takes the layout's size.
        int image_width, image_height;
    } cases[] = {
        {layout_of(6, 0, 67, 25, 536, 400), 320, 200},
        {layout_of(20, 0, 160, 60, 1280, 960), 320, 200},
        {layout_of(0, 1, 20, 7, 160, 112), 160, 112},
    };
    for (const auto& test : cases) {
        std::string out;
        picture.render(adapter.view(), test.layout, terminal_columns, out);
        const std::vector<Command> commands = commands_in(out);
        ASSERT_EQ(commands.size(), 1u);
        Command command = commands[0];
        EXPECT_EQ(command.keys["a"], "T");
        EXPECT_EQ(command.keys["s"], std::to_string(test.image_width));
        EXPECT_EQ(command.keys["v"], std::to_string(test.image_height));
        EXPECT_EQ(command.keys["c"], std::to_string(test.layout.columns));
        EXPECT_EQ(command.keys["r"], std::to_string(test.layout.rows));
        // The layout counts cells from 0 and the cursor command from 1: left 6 and top 0 give row
        // 1, column 7.
        EXPECT_NE(out.find("\x1b[" + std::to_string(test.layout.top + 1) + ";" +
                           std::to_string(test.layout.left + 1) + "H"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace zorblane
