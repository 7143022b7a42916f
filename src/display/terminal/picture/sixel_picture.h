// SPDX-License-Identifier: GPL-2.0-or-later
// The picture as sixels, written straight from the indexed screen and the colours of the
// moment, redrawn in place whenever it changes: whole, or on a terminal that keeps what lies
// under a sixel image's unpainted pixels, only the bands that changed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "display/terminal/picture/picture_layout.h"
#include "display/terminal/picture/terminal_picture.h"
#include "screen/screen_snapshot.h"
#include "screen/screen_view.h"

namespace zorblane {

// What a terminal does where a sixel image leaves pixels unpainted: xterm keeps what was there
// (an image laid over an earlier one of the same place and size), others clear them.
enum class UnpaintedSixels { cleared, kept };

class SixelPicture : public TerminalPicture {
  public:
    explicit SixelPicture(UnpaintedSixels unpainted = UnpaintedSixels::cleared,
                          PixelSize largest = {})
        : unpainted_(unpainted), largest_(largest) {}

    // A row stays free below: a sixel image that reaches the bottom scrolls the screen. Whole
    // bands of six pixel rows: Konsole takes a last band cut short by the raster height as
    // whole, and a picture ending a pixel into the free row then scrolls the screen (at 160 x 50
    // with 17-pixel cells: 833 rows).
    PictureMargins margins() const override { return {1, largest_, 6}; }
    DrawingCost cost() const override { return DrawingCost::encoded_image; }
    // Impossible where the layout exceeds the terminal's largest image (a limit smaller than a
    // cell): the terminal would show nothing of it.
    Rendering render(const ScreenView& screen, const PictureLayout& layout, int terminal_columns,
                     std::string& out) override;
    void invalidate() override { last_.reset(); }
    void remove(std::string&) override {}  // cells written over it take it away

  private:
    UnpaintedSixels unpainted_;
    PixelSize largest_;  // the terminal's own limit, 0 x 0 when it did not say
    std::optional<ScreenSnapshot> last_;
    PictureLayout layout_;
    std::vector<bool> bands_;  // the bands of six rows to paint; empty for all
};

}  // namespace zorblane
