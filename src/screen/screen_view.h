// SPDX-License-Identifier: GPL-2.0-or-later
// What a display reads of the adapter, as its scan-out produces it: the mode, the decoded text
// cells or the pixels, the colours the DAC puts out, and the cursor. A view borrows the adapter's
// memory and is valid until its next operation; keep a ScreenSnapshot to hold on to one.
#pragma once

#include <cstdint>
#include <span>

#include "screen/palette.h"
#include "screen/text_cell.h"
#include "screen/text_grid.h"

namespace zorblane {

enum class ScreenMode {
    text_40x25,        // BIOS mode 1
    text_80x25,        // BIOS mode 3
    graphics_320x200,  // BIOS mode 13h, 256 attributes
    graphics_640x480,  // BIOS mode 12h, 16 attributes
};

constexpr bool is_text_mode(ScreenMode mode) {
    return mode == ScreenMode::text_80x25 || mode == ScreenMode::text_40x25;
}

// The VGA's vertical refresh in the text modes and the 320 x 200 mode, in frames a second: the
// pace displays show at, and the nominal rate of recordings.
inline constexpr int vga_refresh_rate = 70;

enum class CursorVisibility { hidden, shown };

struct ScreenView {
    ScreenMode mode = ScreenMode::text_80x25;
    // Text modes: the grid's size; 0 in graphics modes.
    int columns = 0;
    int rows = 0;
    // Graphics modes: one attribute a pixel, row by row; empty in text modes.
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> pixels;
    // The DAC's colours for the mode's attributes: 256 in the 320 x 200 mode, else 16.
    std::span<const Rgb8> colours;
    // Where the next character goes, counted from 1; the column may be one past the last.
    int cursor_row = 1;
    int cursor_column = 1;
    CursorVisibility cursor = CursorVisibility::hidden;

    // A text cell, row and column counted from 0.
    TextCell cell(int row, int column) const {
        return decode_cell(text_memory[static_cast<std::size_t>(row * columns + column)]);
    }
    // The adapter's text memory behind cell(): character and attribute bytes, row by row.
    std::span<const Cell> text_memory;
};

// Whether two views show the same picture (mode, contents and colours; the cursor is ignored).
bool same_picture(const ScreenView& a, const ScreenView& b);

}  // namespace zorblane
