// SPDX-License-Identifier: GPL-2.0-or-later
// Where the 320 x 200 picture goes on a terminal: as large as fits while keeping the 4:3 shape
// of the monitor (a 320 x 200 pixel is 5:6, taller than wide), centred, in whole cells.
#pragma once

namespace zorblane {

struct CellPixels {
    int width = 0, height = 0;  // 0: unknown, taken to be twice as tall as wide
};

// A size in the terminal's pixels; 0 x 0 for none known.
struct PixelSize {
    int width = 0, height = 0;
};

struct PictureLayout {
    int left = 0, top = 0;  // counted from 0
    int columns = 1, rows = 1;
    int pixel_width = 0, pixel_height = 0;  // the rectangle in the terminal's pixels
    friend bool operator==(const PictureLayout&, const PictureLayout&) = default;
};

// bottom_margin rows at the bottom stay free (sixels scroll the screen when they reach it); a
// largest size other than 0 x 0 is not exceeded (a terminal drops a larger image), the picture
// then covering fewer cells, still centred, and never less than one cell.
PictureLayout lay_out_picture(int screen_columns, int screen_rows, CellPixels cell,
                              int bottom_margin = 0, PixelSize largest = {});

// What a way of drawing the picture needs of the terminal's room.
struct PictureMargins {
    int bottom_rows = 0;      // rows kept free at the bottom
    PixelSize largest;        // the largest image it shows; 0 x 0 for no limit of its own
    int pixel_row_bands = 1;  // its height a whole number of bands of this many pixel rows
};

// The largest picture the terminal display draws, whatever the terminal's size: one that reports
// an absurd size (65535 x 65535) must not cost gigabytes. 2880 x 2160 fills a 4K screen's height.
inline constexpr PixelSize largest_drawn_picture{2880, 2160};

// The layout within the margins, never larger than largest either (the display's own limit).
PictureLayout lay_out_picture(int screen_columns, int screen_rows, CellPixels cell,
                              const PictureMargins& margins,
                              PixelSize largest = largest_drawn_picture);

// Whether the layout's rectangle is within largest (0 x 0: no limit). A layout is at least one
// cell, so a limit smaller than a cell is the one it exceeds.
bool fits_within(const PictureLayout& layout, PixelSize largest);

}  // namespace zorblane
