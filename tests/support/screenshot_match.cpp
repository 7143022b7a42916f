// SPDX-License-Identifier: GPL-2.0-or-later
// Matching a screenshot against a frame enlarged by whole pixels.
#include "support/screenshot_match.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "display/common/png_file.h"

namespace zorblane::testing {

// Checks screenshot pixels against what a palette frame gives when enlarged, either exactly or
// within the range of neighbouring colours. Both comparisons refuse a rectangle that leaves the
// screenshot before they read a pixel, then go row by row and stop at the first mismatch. The two
// folder searches share one loop over the recorded PNG files, which hands frames to one of the
// comparisons and leaves the last one tried in newest. The count of lit pixels stands apart: it
// clips its rectangle to the screenshot instead of refusing it.
bool whole_pixel_enlargement_at(const Screenshot& shot, int left, int top,
                                const IndexedImage& frame, int across, int down, int* first_x,
                                int* first_y) {
    const int width = frame.width * across, height = frame.height * down;
    if (left < 0 || top < 0 || left + width > shot.width || top + height > shot.height)
        return false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Integer division repeats each frame pixel: with across 3, x 0 to 2 read column 0 and
            // x 3 to 5 read column 1.
            const Rgb8 colour =
                frame.palette[frame.pixels[static_cast<std::size_t>(y / down) * frame.width +
                                           x / across]];
            const unsigned char* pixel = shot.at(left + x, top + y);
            if (pixel[0] != colour.red || pixel[1] != colour.green || pixel[2] != colour.blue) {
                // In the screenshot's coordinates, not the rectangle's. Written only for a pixel
                // that differs: a rectangle outside the screenshot returns false and leaves both
                // as they were.
                if (first_x) *first_x = left + x;
                if (first_y) *first_y = top + y;
                return false;
            }
        }
    }
    return true;
}

namespace {

// Whether one of the newest 320 x 200 frames in the folder is what matches says it is shown.
template <typename Matches>
bool a_recent_frame(const std::filesystem::path& recording, IndexedImage& newest,
                    const Matches& matches) {
    std::vector<std::filesystem::path> recorded;
    // With an error code passed, a folder that cannot be opened gives an empty loop, and so false,
    // instead of an exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(recording, error))
        if (entry.path().extension() == ".png") recorded.push_back(entry.path());  // not a .part
    // A folder is listed in no set order, so "newest" here means last by name: the names must sort
    // in the order of recording. Of 400 files the loop below starts at index 250; the size is
    // compared first because the unsigned subtraction would wrap for fewer than 150.
    std::sort(recorded.begin(), recorded.end());
    // The newest frames, the shown one among them.
    for (std::size_t i = recorded.size() > 150 ? recorded.size() - 150 : 0; i < recorded.size();
         ++i) {
        IndexedImage frame = read_png(recorded[i]);
        if (frame.width != 320 || frame.height != 200) continue;
        // Stored before it is tried, so that after a failure the caller still has the last frame
        // compared. If no frame had the right size, newest keeps what the caller passed in.
        newest = std::move(frame);
        if (matches(newest)) return true;
    }
    return false;
}

// The frame's pixels nearest the centre of an output pixel along one side: the same one twice
// where the centre lies within a pixel, else the two it lies between.
std::pair<int, int> nearest_pixels(int output, int output_size, int frame_size) {
    // Maps the output pixel's centre into frame coordinates, where whole numbers are pixel
    // centres. For 320 enlarged to 960, output 1 gives exactly 0 and the pair {0, 0}, output 2
    // gives 0.33 and the pair {0, 1}.
    const double centre = (output + 0.5) * frame_size / output_size - 0.5;
    // At the edges the centre can fall outside the frame: output 0 of 960 gives -0.33, whose floor
    // of -1 becomes 0, so the edge pixel stands for its absent neighbour.
    const int below = std::clamp(static_cast<int>(std::floor(centre)), 0, frame_size - 1);
    const int above = std::clamp(static_cast<int>(std::ceil(centre)), 0, frame_size - 1);
    return {below, above};
}

}  // namespace

bool shows_a_recent_frame(const Screenshot& shot, int left, int top,
                          const std::filesystem::path& recording, int across, int down,
                          IndexedImage& newest) {
    return a_recent_frame(recording, newest, [&](const IndexedImage& frame) {
        return whole_pixel_enlargement_at(shot, left, top, frame, across, down);
    });
}

bool sharp_enlargement_at(const Screenshot& shot, int left, int top, const IndexedImage& frame,
                          int width, int height, int* first_x, int* first_y) {
    if (left < 0 || top < 0 || left + width > shot.width || top + height > shot.height)
        return false;
    for (int y = 0; y < height; ++y) {
        const auto [row_below, row_above] = nearest_pixels(y, height, frame.height);
        for (int x = 0; x < width; ++x) {
            const auto [column_below, column_above] = nearest_pixels(x, width, frame.width);
            const unsigned char* pixel = shot.at(left + x, top + y);
            bool within = true;
            for (int channel = 0; channel < 3 && within; ++channel) {
                // Starts reversed, so the first colour read sets both bounds. Where the row pair
                // and the column pair each name one pixel, the same colour is read four times and
                // the range shrinks to that one value.
                int least = 255, most = 0;
                for (const int row : {row_below, row_above}) {
                    for (const int column : {column_below, column_above}) {
                        const Rgb8 colour =
                            frame.palette[frame.pixels[static_cast<std::size_t>(row) * frame.width +
                                                       column]];
                        const int value = channel == 0   ? colour.red
                                          : channel == 1 ? colour.green
                                                         : colour.blue;
                        // Each channel has its own range, since a blend mixes red, green and blue
                        // separately. Neighbours of 100 and 140 let through 99 to 141 with the
                        // rounding allowance.
                        least = std::min(least, value);
                        most = std::max(most, value);
                    }
                }
                // A blend may round either way.
                within = pixel[channel] + 1 >= least && pixel[channel] <= most + 1;
            }
            if (!within) {
                if (first_x) *first_x = left + x;
                if (first_y) *first_y = top + y;
                return false;
            }
        }
    }
    return true;
}

bool shows_a_recent_frame_sharply(const Screenshot& shot, int left, int top,
                                  const std::filesystem::path& recording, int width, int height,
                                  IndexedImage& newest) {
    return a_recent_frame(recording, newest, [&](const IndexedImage& frame) {
        return sharp_enlargement_at(shot, left, top, frame, width, height);
    });
}

int lit_pixels_in(const Screenshot& shot, int left, int top, int width, int height) {
    int lit = 0;
    // Clipped on all sides, so that pixels outside the screenshot are not read: left -10 with
    // width 30 counts columns 0 to 19.
    for (int y = std::max(top, 0); y < std::min(top + height, shot.height); ++y) {
        for (int x = std::max(left, 0); x < std::min(left + width, shot.width); ++x) {
            const unsigned char* pixel = shot.at(x, y);
            lit += pixel[0] + pixel[1] + pixel[2] > 0;
        }
    }
    return lit;
}

}  // namespace zorblane::testing
