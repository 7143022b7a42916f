// SPDX-License-Identifier: GPL-2.0-or-later
// Span-based resampling of the indexed picture.
#include "display/terminal/picture/picture_sampling.h"

#include <algorithm>
#include <array>

namespace zorblane {

// Resampling maps target columns and rows to source spans, then picks one attribute per target
// pixel. resample computes the spans once per axis and reuses them for the whole image. When
// neither side shrinks it copies the pixel at the spans' starts; otherwise dominant_attribute
// votes over the rectangle where two spans cross.
Spans spans(int source_size, int target_size) {
    Spans result;
    result.start.resize(static_cast<std::size_t>(target_size));
    result.end.resize(static_cast<std::size_t>(target_size));
    for (int i = 0; i < target_size; ++i) {
        // One span's end is the next one's start, so shrinking skips no source pixel: 320 onto 3
        // gives 0-106, 106-213 and 213-320.
        const long long start = static_cast<long long>(i) * source_size / target_size;
        const long long end = static_cast<long long>(i + 1) * source_size / target_size;
        result.start[static_cast<std::size_t>(i)] =
            static_cast<int>(std::min<long long>(start, source_size - 1));
        // Enlarging can give an empty span, which is widened to one pixel: 2 onto 4 starts at 0,
        // 0, 1, 1 and ends at 1, 1, 2, 2.
        result.end[static_cast<std::size_t>(i)] = static_cast<int>(
            std::max(end, start + 1) > source_size ? source_size : std::max(end, start + 1));
    }
    return result;
}

int dominant_attribute(const ScreenView& screen, int x_start, int x_end, int y_start, int y_end) {
    // A cell holds few distinct attributes: a short list beats a 256-entry histogram.
    std::array<std::pair<int, int>, 8> counts{};
    std::size_t used = 0;
    int best = 0, best_count = 0;
    for (int y = y_start; y < y_end; ++y) {
        const std::uint8_t* row = screen.pixels.data() + static_cast<std::size_t>(y) * screen.width;
        for (int x = x_start; x < x_end; ++x) {
            const int attribute = row[x];
            // Zeros get no vote, so a single line pixel wins over any amount of background.
            if (attribute == 0) continue;
            std::size_t slot = 0;
            while (slot < used && counts[slot].first != attribute) ++slot;
            if (slot == used) {
                if (used == counts.size()) continue;  // more colours than that in one cell: rare
                counts[used++] = {attribute, 0};
            }
            // On a tie the attribute that reached the count first stays: 5, 7, 7, 5 gives 7.
            if (++counts[slot].second > best_count) {
                best_count = counts[slot].second;
                best = attribute;
            }
        }
    }
    return best;
}

IndexedImage resample(const ScreenView& screen, int width, int height) {
    IndexedImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height);
    image.palette.assign(screen.colours.begin(), screen.colours.end());
    const Spans across = spans(screen.width, width), down = spans(screen.height, height);
    std::uint8_t* out = image.pixels.data();
    // Both sides must qualify; if just one shrinks, the vote below is still needed to keep thin
    // lines.
    if (width >= screen.width && height >= screen.height) {
        // Enlarging: every target pixel covers one source pixel, so it simply is that pixel.
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row =
                screen.pixels.data() + static_cast<std::size_t>(down.start[y]) * screen.width;
            for (int x = 0; x < width; ++x) *out++ = row[across.start[x]];
        }
        return image;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            *out++ = static_cast<std::uint8_t>(dominant_attribute(
                screen, across.start[x], across.end[x], down.start[y], down.end[y]));
        }
    }
    return image;
}

}  // namespace zorblane
