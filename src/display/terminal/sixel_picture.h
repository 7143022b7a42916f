// The picture as sixels, written straight from the indexed screen and the colours of the
// moment, redrawn in place whenever it changes.
#pragma once

#include <optional>
#include <string>

#include "display/terminal/picture_layout.h"
#include "screen/screen_snapshot.h"
#include "screen/screen_view.h"

namespace zorblane {

class SixelPicture {
  public:
    // Appends what shows the picture at the layout's place; nothing when it has not changed.
    void render(const ScreenView& screen, const PictureLayout& layout, std::string& out);
    void invalidate() { last_.reset(); }

  private:
    std::optional<ScreenSnapshot> last_;
};

}  // namespace zorblane
