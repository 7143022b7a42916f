// SPDX-License-Identifier: GPL-2.0-or-later
// Matching a screenshot against a frame enlarged by whole pixels.
#include "support/screenshot_match.h"

#include <algorithm>
#include <vector>

#include "display/common/png_file.h"

namespace zorblane::testing {

bool whole_pixel_enlargement_at(const Screenshot& shot, int left, int top,
                                const IndexedImage& frame, int across, int down, int* first_x,
                                int* first_y) {
    const int width = frame.width * across, height = frame.height * down;
    if (left < 0 || top < 0 || left + width > shot.width || top + height > shot.height)
        return false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb8 colour =
                frame.palette[frame.pixels[static_cast<std::size_t>(y / down) * frame.width +
                                           x / across]];
            const unsigned char* pixel = shot.at(left + x, top + y);
            if (pixel[0] != colour.red || pixel[1] != colour.green || pixel[2] != colour.blue) {
                if (first_x) *first_x = left + x;
                if (first_y) *first_y = top + y;
                return false;
            }
        }
    }
    return true;
}

bool shows_a_recent_frame(const Screenshot& shot, int left, int top,
                          const std::filesystem::path& recording, int across, int down,
                          IndexedImage& newest) {
    std::vector<std::filesystem::path> recorded;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(recording, error))
        if (entry.path().extension() == ".png") recorded.push_back(entry.path());  // not a .part
    std::sort(recorded.begin(), recorded.end());
    // The newest frames, the shown one among them.
    for (std::size_t i = recorded.size() > 150 ? recorded.size() - 150 : 0; i < recorded.size();
         ++i) {
        IndexedImage frame = read_png(recorded[i]);
        if (frame.width != 320 || frame.height != 200) continue;
        newest = std::move(frame);
        if (whole_pixel_enlargement_at(shot, left, top, newest, across, down)) return true;
    }
    return false;
}

}  // namespace zorblane::testing
