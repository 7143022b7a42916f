// SPDX-License-Identifier: GPL-2.0-or-later
// The 320 x 200 screen an angle's frame must leave, drawn from the rules alone.
#include "support/expected_frame.h"

#include <cmath>
#include <cstring>

#include "screen/font.h"
#include "support/reference_line.h"

namespace zorblane::testing {

// Works out the screen and palette that a test compares a real frame with. The screen depends on
// the angle alone: both texts go down first, then the pyramid's six edges from reference_line, so
// an edge overwrites any text it crosses. The palette depends on the frame number alone. Rows and
// columns of text are character cells counted from 1.
void draw_expected_text(Framebuffer& screen, int row, int column, const char* text, int attribute) {
    for (std::size_t i = 0; i < std::strlen(text); ++i) {
        const Glyph8x8& glyph = glyph_8x8(static_cast<std::uint8_t>(text[i]));
        // Column 5 puts the first glyph at x 32, and row 14 puts its top at y 104.
        const int left = 8 * (column + static_cast<int>(i) - 1), top = 8 * (row - 1);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // The high bit of a glyph row is its leftmost pixel.
                const bool lit = glyph[y] & (0x80 >> x);
                screen.set(left + x, top + y, static_cast<std::uint8_t>(lit ? attribute : 0));
            }
        }
    }
}

Framebuffer expected_frame(float angle) {
    Framebuffer screen(320, 200);
    draw_expected_text(screen, 1, 5, "100% TELMIR", 13);
    draw_expected_text(screen, 14, 10, "DRUVO/BRELKOWN SOFTWARE", 14);

    // Each stored value is rounded to single; the phases angle + 2 and + 4 are not.
    const long double t = angle;
    const float orbit_x = static_cast<float>(std::cos(t) * 70),
                orbit_y = static_cast<float>(std::sin(t) * 20);
    // The sum is narrowed to single before rounding, and nearbyint in its default mode takes
    // halves to the even number: 150.5 gives 150.
    auto pixel = [](float stored, float orbit) {
        return static_cast<int>(
            std::nearbyint(static_cast<float>(static_cast<long double>(stored) + orbit)));
    };
    int x[4], y[4];  // base corners 0-2, apex
    for (int corner = 0; corner < 3; ++corner) {
        const long double phase = t + 2 * corner;
        x[corner] = pixel(static_cast<float>(std::cos(phase) * 75 + 150), orbit_x);
        y[corner] = pixel(static_cast<float>(std::sin(phase) * 20 + 150), orbit_y);
    }
    x[3] = pixel(150, orbit_x);
    y[3] = pixel(50, orbit_y);

    // From corner, to corner, colour. Edges are drawn in this order, so the apex edges (9) win the
    // pixels they share with the base (1).
    const int edges[6][3] = {{0, 1, 1}, {2, 1, 1}, {0, 2, 1}, {3, 0, 9}, {3, 1, 9}, {3, 2, 9}};
    for (const auto& edge : edges) {
        for (auto [px, py] : reference_line(x[edge[0]], y[edge[0]], x[edge[1]], y[edge[1]])) {
            screen.set(px, py, static_cast<std::uint8_t>(edge[2]));
        }
    }
    return screen;
}

namespace {

int level_of_attribute_14(long frame) {
    // Keeps the phase in 1..64 for frames from 1: frame 64 stays 64 and frame 65 is 1 again.
    const long phase = (frame - 1) % 64 + 1;
    return static_cast<int>(phase <= 31 ? phase + 1 : phase <= 63 ? 63 - phase : 1);
}

}  // namespace

Palette expected_palette(long frame) {
    Palette palette = default_palette_256();
    // Frame 1 has no predecessor and takes level 1, so 13 starts at 31. At frame 32 the level
    // before is 32 and 13 reaches 0.
    const int previous = frame == 1 ? 1 : level_of_attribute_14(frame - 1);
    palette[14] = {static_cast<std::uint8_t>(level_of_attribute_14(frame)), 0, 0};
    palette[13] = {static_cast<std::uint8_t>(32 - previous), 0, 0};
    return palette;
}

}  // namespace zorblane::testing
