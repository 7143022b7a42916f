// A copy of what a view shows, kept so that a later present can be compared with it.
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
        view_ = view;
        cells_.assign(view.cells.begin(), view.cells.end());
        pixels_.assign(view.pixels.begin(), view.pixels.end());
        palette_ = *view.palette;
        view_.cells = cells_;
        view_.pixels = pixels_;
        view_.palette = &palette_;
    }
    const ScreenView& view() const { return view_; }

  private:
    ScreenView view_;
    std::vector<Cell> cells_;
    std::vector<std::uint8_t> pixels_;
    Palette palette_{};
};

}  // namespace zorblane
