// SPDX-License-Identifier: GPL-2.0-or-later
// The table of picture protocols.
#include "display/terminal/picture/picture_protocols.h"

namespace zorblane {

// The open functions build a picture from the setting's fields and are reached through the table's
// function pointers, while picture_protocol finds a row by its kind.
std::unique_ptr<TerminalPicture> open_kitty_picture(const PictureSetting& setting) {
    return std::make_unique<KittyPicture>(setting.kitty_updates);
}

std::unique_ptr<TerminalPicture> open_sixel_picture(const PictureSetting& setting) {
    return std::make_unique<SixelPicture>(setting.unpainted_sixels, setting.largest_sixel_image);
}

std::unique_ptr<TerminalPicture> open_symbol_picture(const PictureSetting& setting) {
    return std::make_unique<SymbolPicture>(setting.symbols, setting.colours, setting.characters);
}

const PictureProtocol& picture_protocol(TerminalGraphics graphics) {
    for (const PictureProtocol& protocol : picture_protocols)
        if (protocol.graphics == graphics) return protocol;
    // A kind without a row of its own ends here, so block symbols must stay the table's last row.
    return picture_protocols[std::size(picture_protocols) - 1];
}

}  // namespace zorblane
