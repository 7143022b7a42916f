// SPDX-License-Identifier: GPL-2.0-or-later
// Pixel-by-pixel picture comparison for tests.
#include "support/image_compare.h"

#include <filesystem>

#include "display/common/png_file.h"

namespace zorblane::testing {

namespace {

// Compares two indexed images in a fixed order: size, then pixels, then the whole palette. The
// first mismatch ends the comparison, and write_pair saves both pictures before the failure
// message names the place. The size test has to come first, because the pixel loop uses one offset
// for both images. image_from makes a framebuffer comparable by joining it with a palette.
void write_pair(const IndexedImage& expected, const IndexedImage& actual, const std::string& name) {
    const std::filesystem::path folder = ZORBLANE_TEST_OUTPUT;
    std::filesystem::create_directories(folder);
    write_png(folder / (name + ".expected.png"), expected);
    write_png(folder / (name + ".actual.png"), actual);
}

}  // namespace

::testing::AssertionResult same_image(const IndexedImage& expected, const IndexedImage& actual,
                                      const std::string& name) {
    // Joined at compile time, so ZORBLANE_TEST_OUTPUT must be a string literal.
    const std::string where =
        " (written to " ZORBLANE_TEST_OUTPUT "/" + name + ".{expected,actual}.png)";
    if (expected.width != actual.width || expected.height != actual.height) {
        write_pair(expected, actual, name);
        return ::testing::AssertionFailure()
               << "size " << actual.width << " x " << actual.height << ", expected "
               << expected.width << " x " << expected.height << where;
    }
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            // Pixels lie row by row: x 5, y 2 in a width of 320 is offset 645.
            const std::size_t at = static_cast<std::size_t>(y) * expected.width + x;
            const int want = expected.pixels[at], got = actual.pixels[at];
            // The larger index stands for both, so the palette lookups below stay in range. An
            // index beyond either palette is compared as a number only.
            const bool colours_known =
                static_cast<std::size_t>(std::max(want, got)) < expected.palette.size() &&
                static_cast<std::size_t>(std::max(want, got)) < actual.palette.size();
            // Equal indices still differ when their palettes give them other colours, so a wrong
            // colour in use is reported with its pixel.
            const bool differs =
                want != got || (colours_known && !(expected.palette[want] == actual.palette[got]));
            if (differs) {
                write_pair(expected, actual, name);
                return ::testing::AssertionFailure()
                       << "first difference at pixel (" << x << ", " << y << "): index " << got
                       << ", expected " << want << where;
            }
        }
    }
    // Entries that no pixel uses count too. The sizes must agree before the loop below, which
    // indexes both palettes by the expected one's size.
    if (expected.palette.size() != actual.palette.size()) {
        write_pair(expected, actual, name);
        return ::testing::AssertionFailure()
               << "palette of " << actual.palette.size() << " colours, expected "
               << expected.palette.size() << where;
    }
    for (std::size_t i = 0; i < expected.palette.size(); ++i) {
        if (!(expected.palette[i] == actual.palette[i])) {
            write_pair(expected, actual, name);
            // The unary plus below turns a channel into an int, so that a byte prints as a number
            // and not as a character.
            const Rgb8 got = actual.palette[i], want = expected.palette[i];
            return ::testing::AssertionFailure()
                   << "first palette difference at entry " << i << ": (" << +got.red << ", "
                   << +got.green << ", " << +got.blue << "), expected (" << +want.red << ", "
                   << +want.green << ", " << +want.blue << ")" << where;
        }
    }
    return ::testing::AssertionSuccess();
}

// The palette keeps its order, so a pixel's index means the same entry in the image as on the
// screen. The pixels are copied, and the image does not follow later drawing.
IndexedImage image_from(const Framebuffer& screen, const Palette& palette) {
    IndexedImage image;
    image.width = screen.width();
    image.height = screen.height();
    image.pixels.assign(screen.pixels().begin(), screen.pixels().end());
    for (const Rgb6& colour : palette) image.palette.push_back(to_rgb8(colour));
    return image;
}

}  // namespace zorblane::testing
