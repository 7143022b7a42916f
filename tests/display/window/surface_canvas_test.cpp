// SPDX-License-Identifier: GPL-2.0-or-later
// The bars painted around the picture on canvases whose rows are wider than the window (as a
// surface's pitch may be): every pixel outside the picture black, every one inside and beyond the
// row's end as it was, for the picture centred either way, filling the canvas, and partly outside.
#include "display/window/surface_canvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace zorblane {
namespace {

constexpr std::uint32_t marker = 0x12345678u, black = 0xFF000000u;

TEST(SurfaceCanvas, PaintsOnlyTheBarsAroundThePicture) {
    const struct {
        const char* name;
        int width, height;
        WindowRect picture;
    } cases[] = {
        {"bars left and right", 12, 6, {2, 0, 8, 6}},
        {"bars above and below", 8, 10, {0, 2, 8, 6}},
        {"no bars", 8, 6, {0, 0, 8, 6}},
        {"a picture reaching past the canvas", 8, 6, {5, 4, 8, 6}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const int stride = test.width + 3;  // pixels a row, the last three beyond the canvas
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(stride) * test.height, marker);
        const SurfaceCanvas canvas{pixels.data(), test.width, test.height, stride * 4, true};
        paint_bars(canvas, test.picture);
        for (int y = 0; y < test.height; ++y) {
            for (int x = 0; x < stride; ++x) {
                const bool inside = x >= test.picture.x &&
                                    x < test.picture.x + test.picture.width &&
                                    y >= test.picture.y && y < test.picture.y + test.picture.height;
                const std::uint32_t expected = x >= test.width || inside ? marker : black;
                ASSERT_EQ(pixels[static_cast<std::size_t>(y) * stride + x], expected)
                    << "at " << x << ", " << y;
            }
        }
        EXPECT_EQ(
            corner_of(canvas, test.picture),
            pixels.data() + static_cast<std::ptrdiff_t>(test.picture.y) * stride + test.picture.x);
    }
}

}  // namespace
}  // namespace zorblane
