// SPDX-License-Identifier: GPL-2.0-or-later
// Comparing what two views show.
#include "screen/screen_view.h"

#include <algorithm>

namespace zorblane {
namespace {

// std::ranges::equal is missing from the libc++ that emscripten builds the web page with.
template <typename Value>
bool same_contents(std::span<const Value> a, std::span<const Value> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace

bool same_picture(const ScreenView& a, const ScreenView& b) {
    return a.mode == b.mode && a.columns == b.columns && a.rows == b.rows && a.width == b.width &&
           a.height == b.height && same_contents(a.text_memory, b.text_memory) &&
           same_contents(a.pixels, b.pixels) && same_contents(a.colours, b.colours);
}

}  // namespace zorblane
