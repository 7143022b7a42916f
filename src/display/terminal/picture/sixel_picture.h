// SPDX-License-Identifier: GPL-2.0-or-later
// The picture as sixels, written straight from the indexed screen and the colours of the
// moment, redrawn in place whenever it changes: whole, or on a terminal that keeps what lies
// under a sixel image's unpainted pixels, only the bands that changed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "display/terminal/picture/picture_layout.h"
#include "screen/screen_snapshot.h"
#include "screen/screen_view.h"

namespace zorblane {

// What a terminal does where a sixel image leaves pixels unpainted: xterm keeps what was there
// (an image laid over an earlier one of the same place and size), others clear them.
enum class UnpaintedSixels { cleared, kept };

class SixelPicture {
  public:
    explicit SixelPicture(UnpaintedSixels unpainted = UnpaintedSixels::cleared)
        : unpainted_(unpainted) {}

    // Appends what shows the picture at the layout's place; nothing when it has not changed.
    void render(const ScreenView& screen, const PictureLayout& layout, std::string& out);
    void invalidate() { last_.reset(); }

  private:
    UnpaintedSixels unpainted_;
    std::optional<ScreenSnapshot> last_;
    PictureLayout layout_;
    std::vector<bool> bands_;  // the bands of six rows to paint; empty for all
};

}  // namespace zorblane
