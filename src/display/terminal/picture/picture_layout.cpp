// SPDX-License-Identifier: GPL-2.0-or-later
// The picture's cells on a terminal: the free ones, as far as the largest image allows, fitted
// by the picture's one rule and centred.
#include "display/terminal/picture/picture_layout.h"

#include <algorithm>

#include "screen/picture_fit.h"

namespace zorblane {

// Sizes are worked out in cells first and turned into pixels last. The room is cut down to the
// size limit, fit_picture chooses a size within it, and the result is centred. The overload with
// PictureMargins tightens the limit, calls the other one and then trims the pixel height.
// fits_within checks a finished layout against a limit.
PictureLayout lay_out_picture(int screen_columns, int screen_rows, CellPixels cell,
                              int bottom_margin, PixelSize largest) {
    const double cell_width = cell.width > 0 ? cell.width : 8;
    const double cell_height = cell.height > 0 ? cell.height : 16;
    const int columns_free = std::max(screen_columns, 1);
    const int rows_free = std::max(screen_rows - bottom_margin, 1);
    // The cells the picture may cover: the free ones, as far as the largest size allows.
    int columns_usable = columns_free, rows_usable = rows_free;
    if (largest.width > 0 && largest.height > 0) {
        // With 8 x 16 cells, a 2880 x 2160 limit gives at most 360 columns and 135 rows. The free
        // counts are at least 1, so the clamp's bounds stay in order.
        columns_usable = std::clamp(static_cast<int>(largest.width / cell_width), 1, columns_free);
        rows_usable = std::clamp(static_cast<int>(largest.height / cell_height), 1, rows_free);
    }
    PictureLayout layout;
    const FittedSize size = fit_picture(columns_usable, rows_usable, static_cast<int>(cell_width),
                                        static_cast<int>(cell_height));
    layout.columns = size.width;
    layout.rows = size.height;
    // Centred in the free cells, not the usable ones; an odd spare cell falls to the right or the
    // bottom.
    layout.left = (columns_free - layout.columns) / 2;
    layout.top = (rows_free - layout.rows) / 2;
    layout.pixel_width = static_cast<int>(layout.columns * cell_width);
    layout.pixel_height = static_cast<int>(layout.rows * cell_height);
    return layout;
}

PictureLayout lay_out_picture(int screen_columns, int screen_rows, CellPixels cell,
                              const PictureMargins& margins, PixelSize largest) {
    if (margins.largest.width > 0 && margins.largest.height > 0) {
        largest = {std::min(largest.width, margins.largest.width),
                   std::min(largest.height, margins.largest.height)};
    }
    PictureLayout layout =
        lay_out_picture(screen_columns, screen_rows, cell, margins.bottom_rows, largest);
    // Only the pixel height shrinks, the rows stay: 400 pixels in bands of 6 become 396.
    if (margins.pixel_row_bands > 1)
        layout.pixel_height -= layout.pixel_height % margins.pixel_row_bands;
    return layout;
}

bool fits_within(const PictureLayout& layout, PixelSize largest) {
    if (largest.width <= 0 || largest.height <= 0) return true;
    return layout.pixel_width <= largest.width && layout.pixel_height <= largest.height;
}

}  // namespace zorblane
