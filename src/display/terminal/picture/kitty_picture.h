// SPDX-License-Identifier: GPL-2.0-or-later
// The picture through kitty's graphics protocol: the screen's own pixels, placed over the
// layout's cells and scaled by the terminal; sent once whole, then each frame only the
// rectangles that changed, as edits of the image's frame, zlib-compressed, each in one escape.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "display/terminal/picture/picture_layout.h"
#include "display/terminal/picture/terminal_picture.h"
#include "screen/indexed_image.h"
#include "screen/screen_view.h"

namespace zorblane {

// How a frame reaches the terminal: as edits of the shown image's changed rectangles, or, where
// the terminal ignores edits, as the whole image again whenever anything changed.
enum class KittyUpdates { frame_edits, whole_images };

class KittyPicture : public TerminalPicture {
  public:
    explicit KittyPicture(KittyUpdates updates = KittyUpdates::frame_edits);
    ~KittyPicture() override;
    KittyPicture(const KittyPicture&) = delete;
    KittyPicture& operator=(const KittyPicture&) = delete;

    PictureMargins margins() const override { return {}; }
    DrawingCost cost() const override { return DrawingCost::encoded_image; }
    Rendering render(const ScreenView& screen, const PictureLayout& layout, int terminal_columns,
                     std::string& out) override;
    void invalidate() override { sent_ = false; }
    // The image stays on the terminal under cells written over it: it is deleted.
    void remove(std::string& out) override;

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
