// Comparing what two views show.
#include "screen/screen_view.h"

#include <algorithm>

namespace zorblane {

bool same_picture(const ScreenView& a, const ScreenView& b) {
    return a.mode == b.mode && a.columns == b.columns && a.rows == b.rows && a.width == b.width &&
           a.height == b.height &&
           std::equal(a.cells.begin(), a.cells.end(), b.cells.begin(), b.cells.end()) &&
           std::equal(a.pixels.begin(), a.pixels.end(), b.pixels.begin(), b.pixels.end()) &&
           *a.palette == *b.palette;
}

}  // namespace zorblane
