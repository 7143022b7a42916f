// Where the 320 x 200 picture goes on a terminal: as large as fits while keeping the 4:3 shape
// of the monitor (a 320 x 200 pixel is 5:6, taller than wide), centred, in whole cells.
#pragma once

namespace zorblane {

struct CellPixels {
    int width = 0, height = 0;  // 0: unknown, taken to be twice as tall as wide
};

struct PictureLayout {
    int left = 0, top = 0;  // counted from 0
    int columns = 1, rows = 1;
    int pixel_width = 0, pixel_height = 0;  // the rectangle in the terminal's pixels
    friend bool operator==(const PictureLayout&, const PictureLayout&) = default;
};

// bottom_margin rows at the bottom stay free (sixels scroll the screen when they reach it).
PictureLayout lay_out_picture(int screen_columns, int screen_rows, CellPixels cell,
                              int bottom_margin = 0);

}  // namespace zorblane
