// What a display reads of the adapter: the mode, the text cells or the pixels, the palette and the
// cursor. A view borrows the adapter's memory and is valid until its next operation.
#pragma once

#include <cstdint>
#include <span>

#include "screen/palette.h"
#include "screen/text_grid.h"

namespace zorblane {

enum class ScreenMode {
    text_40x25,        // BIOS mode 1
    text_80x25,        // BIOS mode 3
    graphics_320x200,  // BIOS mode 13h, 256 attributes
    graphics_640x480,  // BIOS mode 12h, 16 attributes
};

constexpr bool is_text_mode(ScreenMode mode) {
    return mode == ScreenMode::text_40x25 || mode == ScreenMode::text_80x25;
}

enum class CursorVisibility { hidden, shown };

struct ScreenView {
    ScreenMode mode = ScreenMode::text_80x25;
    // Text modes: the cells, row by row; empty in graphics modes.
    int columns = 0;
    int rows = 0;
    std::span<const Cell> cells;
    // Graphics modes: one attribute a pixel, row by row; empty in text modes.
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> pixels;
    const Palette* palette = nullptr;
    // Where the next character goes, counted from 1; the column may be one past the last.
    int cursor_row = 1;
    int cursor_column = 1;
    CursorVisibility cursor = CursorVisibility::hidden;
};

// Whether two views show the same picture (mode, contents and palette; the cursor is ignored).
bool same_picture(const ScreenView& a, const ScreenView& b);

}  // namespace zorblane
