// SPDX-License-Identifier: GPL-2.0-or-later
// Sixels of the screen at the layout's size.
#include "display/terminal/picture/sixel_picture.h"

#include <array>
#include <cstring>

#include "display/terminal/picture/picture_sampling.h"
#include "display/terminal/picture/sixel_encoder.h"
#include "display/terminal/text/terminal_sequences.h"

namespace zorblane {
namespace {

// Which rows of the screen show something else than before: other attributes, or attributes
// whose colour changed.
std::vector<bool> changed_rows(const ScreenView& before, const ScreenView& now) {
    std::array<bool, 256> recoloured{};
    bool any_recoloured = false;
    for (std::size_t i = 0; i < now.colours.size() && i < before.colours.size(); ++i) {
        recoloured[i] = !(now.colours[i] == before.colours[i]);
        any_recoloured = any_recoloured || recoloured[i];
    }
    std::vector<bool> changed(static_cast<std::size_t>(now.height));
    const auto width = static_cast<std::size_t>(now.width);
    for (std::size_t y = 0; y < changed.size(); ++y) {
        const std::uint8_t* row = now.pixels.data() + y * width;
        if (std::memcmp(row, before.pixels.data() + y * width, width) != 0) {
            changed[y] = true;
        } else if (any_recoloured) {
            for (std::size_t x = 0; x < width && !changed[y]; ++x) changed[y] = recoloured[row[x]];
        }
    }
    return changed;
}

}  // namespace

Rendering SixelPicture::render(const ScreenView& screen, const PictureLayout& layout, int,
                               std::string& out) {
    if (last_ && same_picture(last_->view(), screen) && layout == layout_) return Rendering::done;
    // The terminal would show nothing of a larger image: a limit smaller than a cell.
    if (!fits_within(layout, largest_)) return Rendering::impossible;
    out += sequences::cursor_to(layout.top, layout.left);
    // Enlarging repeats pixels, which the encoder does itself; a picture smaller than the screen
    // is resampled first, so that thin lines survive.
    const bool enlarging =
        layout.pixel_width >= screen.width && layout.pixel_height >= screen.height;
    bands_.clear();
    if (unpainted_ == UnpaintedSixels::kept && enlarging && last_ && layout == layout_ &&
        last_->view().mode == screen.mode) {
        const std::vector<bool> rows = changed_rows(last_->view(), screen);
        bands_.assign(static_cast<std::size_t>((layout.pixel_height + 5) / 6), false);
        for (int y = 0; y < layout.pixel_height; ++y) {
            if (rows[static_cast<std::size_t>(y * screen.height / layout.pixel_height)])
                bands_[static_cast<std::size_t>(y / 6)] = true;
        }
    }
    append_scaled_sixels(
        enlarging ? image_of(screen) : resample(screen, layout.pixel_width, layout.pixel_height),
        layout.pixel_width, layout.pixel_height, out, bands_);
    if (!last_) last_.emplace();
    last_->assign(screen);
    layout_ = layout;
    return Rendering::done;
}

}  // namespace zorblane
