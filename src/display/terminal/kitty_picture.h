// The picture through kitty's graphics protocol: sent once whole, then each frame only the
// rectangles that changed, as edits of the image's frame, zlib-compressed.
#pragma once

#include <optional>
#include <string>

#include "display/terminal/picture_layout.h"
#include "screen/indexed_image.h"
#include "screen/screen_view.h"

namespace zorblane {

class KittyPicture {
  public:
    void render(const ScreenView& screen, const PictureLayout& layout, std::string& out);
    void invalidate() { last_.reset(); }
    // Removes the image from the terminal.
    void remove(std::string& out);

  private:
    std::optional<IndexedImage> last_;
    PictureLayout layout_;
};

}  // namespace zorblane
