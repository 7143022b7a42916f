// SPDX-License-Identifier: GPL-2.0-or-later
// The picture through kitty's graphics protocol: the screen's own pixels, placed over the
// layout's cells and scaled by the terminal; sent once whole, then each frame only the
// rectangles that changed, as edits of the image's frame, zlib-compressed, each in one escape.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "display/terminal/picture/picture_layout.h"
#include "screen/indexed_image.h"
#include "screen/screen_view.h"

namespace zorblane {

// How a frame reaches the terminal: as edits of the shown image's changed rectangles, or, where
// the terminal ignores edits, as the whole image again whenever anything changed.
enum class KittyUpdates { frame_edits, whole_images };

class KittyPicture {
  public:
    KittyPicture();
    ~KittyPicture();
    KittyPicture(const KittyPicture&) = delete;
    KittyPicture& operator=(const KittyPicture&) = delete;

    void render(const ScreenView& screen, const PictureLayout& layout, std::string& out);
    void invalidate() { sent_ = false; }
    void set_updates(KittyUpdates updates) { updates_ = updates; }
    // Removes the image from the terminal.
    void remove(std::string& out);

  private:
    class Compressor;
    void append_edit(int x, int y, int width, int height, std::string& out);

    // Buffers kept from frame to frame: a frame then allocates nothing.
    IndexedImage image_, last_;
    bool sent_ = false;  // last_ is what the terminal shows
    KittyUpdates updates_ = KittyUpdates::frame_edits;
    PictureLayout layout_;
    std::unique_ptr<Compressor> compressor_;
};

}  // namespace zorblane
