// SPDX-License-Identifier: GPL-2.0-or-later
// Every way of drawing the picture the terminal display knows, in one table: its name on the
// command line and in the terminal report, and how it is opened from what the probe found. A new
// protocol is a class implementing TerminalPicture, a row here and a rule of the probe's that
// says which terminals get it.
#pragma once

#include <memory>
#include <string_view>

#include "display/terminal/picture/kitty_picture.h"
#include "display/terminal/picture/sixel_picture.h"
#include "display/terminal/picture/symbol_picture.h"
#include "display/terminal/picture/terminal_picture.h"
#include "display/terminal/text/locale_characters.h"
#include "display/terminal/text/terminal_cells.h"

namespace zorblane {

// What the probe found that a protocol needs, and what the user chose instead.
struct PictureSetting {
    SymbolSet symbols = SymbolSet::quadrants;
    ColourDepth colours = ColourDepth::direct;     // the block symbols'
    const LocaleCharacters* characters = nullptr;  // unset: UTF-8; must outlive the picture
    PixelSize largest_sixel_image;                 // 0 x 0 when the terminal did not say
    UnpaintedSixels unpainted_sixels = UnpaintedSixels::cleared;
    KittyUpdates kitty_updates = KittyUpdates::frame_edits;
};

struct PictureProtocol {
    TerminalGraphics graphics;
    std::string_view option_name;  // --terminal-graphics=NAME
    std::string_view report_name;  // in --terminal-report
    std::unique_ptr<TerminalPicture> (*open)(const PictureSetting& setting);
};

std::unique_ptr<TerminalPicture> open_kitty_picture(const PictureSetting& setting);
std::unique_ptr<TerminalPicture> open_sixel_picture(const PictureSetting& setting);
std::unique_ptr<TerminalPicture> open_symbol_picture(const PictureSetting& setting);

// In the order the command line lists them; the last is what every terminal can show.
inline constexpr PictureProtocol picture_protocols[] = {
    {TerminalGraphics::kitty, "kitty", "kitty graphics", open_kitty_picture},
    {TerminalGraphics::sixel, "sixel", "sixels", open_sixel_picture},
    {TerminalGraphics::symbols, "symbols", "block symbols", open_symbol_picture},
};

// The protocol of that kind; block symbols for automatic, which chooses none itself.
const PictureProtocol& picture_protocol(TerminalGraphics graphics);

}  // namespace zorblane
