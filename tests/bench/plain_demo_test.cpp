// SPDX-License-Identifier: GPL-2.0-or-later
// The plain frame loop, the benchmarks' baseline and a second oracle, against screens and
// palettes built from the drawing rules alone.
#include "plain_demo.h"

#include <gtest/gtest.h>

#include "demo/sequence.h"
#include "screen/vga_adapter.h"
#include "support/expected_frame.h"
#include "support/image_compare.h"

namespace zorblane {
namespace {

// Copies the screen's row-major pixels, where (x, y) is at y * screen_width + x, into a
// Framebuffer, so that both tests here can pass them to image_from with a palette.
Framebuffer framebuffer_of(const plain::Screen& screen) {
    Framebuffer framebuffer(plain::screen_width, plain::screen_height);
    for (int y = 0; y < plain::screen_height; ++y)
        for (int x = 0; x < plain::screen_width; ++x)
            framebuffer.set(x, y,
                            screen.pixels[static_cast<std::size_t>(y * plain::screen_width + x)]);
    return framebuffer;
}

TEST(PlainFrameLoop, LeavesTheExpectedScreenAndPaletteAfterEachFrameChecked) {
    // Each run starts from a fresh screen and is compared once, after its last frame, so the runs
    // of 1 and 64 frames with digit 5 check an early and a later state at one speed.
    const struct {
        char digit;
        long frames;
    } runs[] = {{'5', 1}, {'5', 64}, {'9', 700}, {'1', 1000}};
    for (const auto& run : runs) {
        plain::Screen screen = plain::prepared_screen();
        // The geometry and the pulse outlive the loop body because each step takes over the state
        // that the frame before it left.
        FrameGeometry previous;
        PulseState pulse = pulse_start;
        const float speed = speed_for_key(static_cast<unsigned char>(run.digit));
        float angle = 1;
        for (long frame = 1; frame <= run.frames; ++frame) {
            // The first frame is drawn at angle 1 itself, so the angle advances one time fewer
            // than the pulse: 63 times against 64 in the run of 64 frames.
            if (frame > 1) angle = next_angle(angle, speed);
            plain::frame_step(screen, previous, angle);
            plain::pulse_step(screen, pulse);
        }
        const std::string name =
            std::string("plain_") + run.digit + "_" + std::to_string(run.frames);
        // The expected picture is built from the last angle alone, so anything an earlier frame
        // left behind on the screen shows as a difference.
        EXPECT_TRUE(testing::same_image(testing::image_from(testing::expected_frame(angle),
                                                            testing::expected_palette(run.frames)),
                                        testing::image_from(framebuffer_of(screen), screen.palette),
                                        name))
            << "digit " << run.digit << ", frame " << run.frames;
        EXPECT_EQ(screen.cursor_row, 15);
        EXPECT_EQ(screen.cursor_column, 1);
    }
}

TEST(PlainFrameLoop, WritesTextAsTheAdapterDoesAtTheEdgesOfTheGrid) {
    // Columns count from 1 to 40. Eleven characters from column 30 end exactly in column 40; from
    // column 35 only 6 cells are left for 14 characters; and 46 characters from column 1 run 6
    // past the row.
    const struct {
        const char* what;
        int row, column;
        std::string_view text;
    } cases[] = {
        {"a text that ends in the last column", 14, 30, "ELEVEN CHAR"},
        {"a text too long for what is left starts a new line", 14, 35, "DRUVO/BRELKOWN"},
        {"a text longer than a row wraps", 3, 1, "0123456789012345678901234567890123456789ABCDEF"},
        {"a line end on row 24 scrolls rows 1 to 24", 24, 3, "SCROLLED"},
        {"a line end on row 25 scrolls too, and row 25 stays", 25, 1, "LAST ROW"},
    };
    for (const auto& text_case : cases) {
        plain::Screen screen = plain::prepared_screen();
        VgaAdapter adapter;
        prepare_graphics_screen(adapter);
        plain::locate(screen, text_case.row, text_case.column);
        plain::print_line(screen, text_case.text);
        adapter.locate(text_case.row, text_case.column);
        adapter.print_line(text_case.text);
        // Both images take the plain screen's palette, so only pixel values can differ here.
        EXPECT_TRUE(testing::same_image(testing::image_from(adapter.framebuffer(), screen.palette),
                                        testing::image_from(framebuffer_of(screen), screen.palette),
                                        "plain_text"))
            << text_case.what;
        // The picture doesn't show where the next text would go, so the cursor is compared
        // separately.
        EXPECT_EQ(screen.cursor_row, adapter.cursor_row()) << text_case.what;
        EXPECT_EQ(screen.cursor_column, adapter.cursor_column()) << text_case.what;
    }
}

}  // namespace
}  // namespace zorblane
