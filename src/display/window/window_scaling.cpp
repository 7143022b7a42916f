// Window geometry.
#include "display/window/window_scaling.h"

#include <algorithm>

namespace zorblane {

void expand_to_argb(const std::uint8_t* pixels, int width, int height, const Palette& palette,
                    std::uint32_t* out, int out_pitch_bytes) {
    std::uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        const Rgb6& colour = palette[static_cast<std::size_t>(i)];
        colours[i] = 0xFF000000u | (std::uint32_t{scale_6_to_8(colour.red)} << 16) |
                     (std::uint32_t{scale_6_to_8(colour.green)} << 8) | scale_6_to_8(colour.blue);
    }
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(
            reinterpret_cast<char*>(out) + static_cast<std::ptrdiff_t>(y) * out_pitch_bytes);
        const std::uint8_t* source = pixels + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) row[x] = colours[source[x]];
    }
}

WindowScaling window_scaling(int window_width, int window_height, int source_width,
                             int source_height) {
    WindowScaling scaling;
    int width = window_width, height = window_width * 3 / 4;
    if (height > window_height) {
        height = window_height;
        width = window_height * 4 / 3;
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    scaling.picture = {(window_width - width) / 2, (window_height - height) / 2, width, height};
    scaling.prescale_x = std::max(1, width / source_width);
    scaling.prescale_y = std::max(1, height / source_height);
    scaling.exact =
        scaling.prescale_x * source_width == width && scaling.prescale_y * source_height == height;
    return scaling;
}

WindowRect initial_window(int desktop_width, int desktop_height) {
    int width = 960, height = 720;
    if (desktop_width > 0 && desktop_height > 0) {
        const int fit_width = desktop_width * 9 / 10, fit_height = desktop_height * 9 / 10;
        if (width > fit_width || height > fit_height) {
            width = std::min(fit_width, fit_height * 4 / 3);
            height = width * 3 / 4;
        }
    }
    return {0, 0, width, height};
}

}  // namespace zorblane
