// SPDX-License-Identifier: GPL-2.0-or-later
// One way of giving a terminal the graphics screen's picture: block symbols, sixels, kitty
// graphics, or one of those through tmux. The terminal display holds one and knows no other;
// picture_protocols.h lists them.
#pragma once

#include <string>

#include "display/terminal/picture/picture_layout.h"
#include "screen/screen_view.h"

namespace zorblane {

enum class TerminalGraphics { automatic, kitty, sixel, symbols };

// What drawing a frame may cost: an encoded image can take longer than a frame's time on a big
// picture, and the display then draws only some of the frames.
enum class DrawingCost { cells, encoded_image };

// Whether a frame was given to the terminal, or the way can no longer show the picture (tmux
// would show a string that long as text): then nothing was appended, and the display draws
// block symbols from there on.
enum class Rendering { done, impossible };

class TerminalPicture {
  public:
    virtual ~TerminalPicture() = default;

    virtual PictureMargins margins() const = 0;
    virtual DrawingCost cost() const = 0;
    // Appends what shows the screen at the layout's place on a terminal that many columns wide;
    // nothing when the terminal shows that already.
    virtual Rendering render(const ScreenView& screen, const PictureLayout& layout,
                             int terminal_columns, std::string& out) = 0;
    // Forgets what the terminal shows (it was cleared, or resized): the next render draws all.
    virtual void invalidate() = 0;
    // Appends what takes the picture off the terminal, before the alternate screen is left.
    virtual void remove(std::string& out) = 0;
};

}  // namespace zorblane
