// The picture as sixels, encoded by libsixel from the indexed pixels and the palette of the
// moment, redrawn in place whenever it changes.
#pragma once

#include <optional>
#include <string>

#include "display/terminal/picture_layout.h"
#include "screen/indexed_image.h"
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

// The sixel data (DCS ... ST) of an indexed image.
std::string encode_sixels(const IndexedImage& image);

}  // namespace zorblane
