// Comparing what two views show.
#include "screen/screen_view.h"

#include <algorithm>

namespace zorblane {

bool same_picture(const ScreenView& a, const ScreenView& b) {
    return a.mode == b.mode && a.columns == b.columns && a.rows == b.rows && a.width == b.width &&
           a.height == b.height && std::ranges::equal(a.text_memory, b.text_memory) &&
           std::ranges::equal(a.pixels, b.pixels) && std::ranges::equal(a.colours, b.colours);
}

}  // namespace zorblane
