// SPDX-License-Identifier: GPL-2.0-or-later
// A copy of what a view shows, kept so that a later present can be compared with it or shown
// again. It owns its memory and builds its view on demand, so copies and moves are safe.
#pragma once

#include <cstdint>
#include <vector>

#include "screen/screen_view.h"

namespace zorblane {

class ScreenSnapshot {
  public:
    ScreenSnapshot() = default;
    explicit ScreenSnapshot(const ScreenView& view) { assign(view); }

    void assign(const ScreenView& view) {
        shape_ = view;
        shape_.text_memory = {};
        shape_.pixels = {};
        shape_.colours = {};
        text_memory_.assign(view.text_memory.begin(), view.text_memory.end());
        pixels_.assign(view.pixels.begin(), view.pixels.end());
        colours_.assign(view.colours.begin(), view.colours.end());
    }
    ScreenView view() const {
        ScreenView view = shape_;
        view.text_memory = text_memory_;
        view.pixels = pixels_;
        view.colours = colours_;
        return view;
    }

  private:
    ScreenView shape_;  // mode, sizes and cursor, without memory
    std::vector<Cell> text_memory_;
    std::vector<std::uint8_t> pixels_;
    std::vector<Rgb8> colours_;
};

}  // namespace zorblane
