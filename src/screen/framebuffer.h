// SPDX-License-Identifier: GPL-2.0-or-later
// A graphics screen's pixels: one attribute byte a pixel, row by row from the top left.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zorblane {

class Framebuffer {
  public:
    Framebuffer() = default;
    Framebuffer(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    std::span<const std::uint8_t> pixels() const { return pixels_; }
    std::uint8_t* data() { return pixels_.data(); }

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    std::uint8_t at(int x, int y) const { return pixels_[index(x, y)]; }
    // Pixels outside the screen are silently left alone: lines may run off its edges.
    void set(int x, int y, std::uint8_t attribute) {
        if (contains(x, y)) pixels_[index(x, y)] = attribute;
    }

    void fill(std::uint8_t attribute);
    void fill_rows(int first_row, int row_count, std::uint8_t attribute);
    // Moves row_count pixel rows starting at from_row so that they start at to_row.
    void move_rows(int from_row, int to_row, int row_count);

  private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace zorblane
