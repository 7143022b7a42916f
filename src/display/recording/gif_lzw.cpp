// SPDX-License-Identifier: GPL-2.0-or-later
// GIF's LZW with a direct string table, one entry for each code and index.
#include "display/recording/gif_lzw.h"

#include <algorithm>

namespace zorblane {
namespace {

constexpr int largest_code = 4095;
constexpr int code_bits = 12;
constexpr std::uint32_t last_generation = (1u << (32 - code_bits)) - 1;

}  // namespace

int GifLzw::find(int prefix, int index) const {
    const std::uint32_t entry = table_[static_cast<std::size_t>(prefix) << index_bits_ | index];
    return entry >> code_bits == generation_ ? static_cast<int>(entry & largest_code) : -1;
}

void GifLzw::insert(int prefix, int index, int code) {
    table_[static_cast<std::size_t>(prefix) << index_bits_ | index] =
        generation_ << code_bits | static_cast<std::uint32_t>(code);
}

void GifLzw::restart() {
    if (++generation_ > last_generation) {
        std::fill(table_.begin(), table_.end(), 0);
        generation_ = 1;
    }
    code_size_ = minimum_code_size_ + 1;
    size_limit_ = 1 << code_size_;
    next_code_ = clear_code_ + 2;
}

void GifLzw::flush_block() {
    if (block_size_ == 0) return;
    bytes_.push_back(static_cast<std::uint8_t>(block_size_));
    bytes_.insert(bytes_.end(), block_, block_ + block_size_);
    block_size_ = 0;
}

// Writes a code at the present size; the size grows once the codes so far fill it, as decoders
// expect, up to 12 bits.
void GifLzw::put(int code) {
    bits_ |= static_cast<std::uint32_t>(code) << bit_count_;
    bit_count_ += code_size_;
    while (bit_count_ >= 8) {
        block_[block_size_++] = static_cast<std::uint8_t>(bits_);
        if (block_size_ == 255) flush_block();
        bits_ >>= 8;
        bit_count_ -= 8;
    }
    if (next_code_ >= size_limit_ && code_size_ < code_bits) size_limit_ = 1 << ++code_size_;
}

const std::vector<std::uint8_t>& GifLzw::encode(std::span<const std::uint16_t> pixels,
                                                int minimum_code_size, int alternative) {
    bytes_.clear();
    bytes_.push_back(static_cast<std::uint8_t>(minimum_code_size));
    // Indexed by code and index, so as large as the indices a code can be followed by need; the
    // generation that restart() begins makes entries laid out for other sizes stale.
    minimum_code_size_ = minimum_code_size;
    index_bits_ = minimum_code_size;
    const std::size_t needed = std::size_t{largest_code + 1} << index_bits_;
    if (table_.size() < needed) {
        table_.assign(needed, 0);
        generation_ = 0;
    }
    clear_code_ = 1 << minimum_code_size;
    restart();
    bits_ = 0;
    bit_count_ = 0;
    block_size_ = 0;
    put(clear_code_);
    if (!pixels.empty()) {
        int string = pixels[0] & 0xFF;
        for (std::size_t i = 1; i < pixels.size(); ++i) {
            const std::uint16_t pixel = pixels[i];
            const int own = pixel & 0xFF;
            int longer = find(string, own);
            if (longer < 0 && (pixel & either_way)) longer = find(string, alternative);
            if (longer >= 0) {
                string = longer;
                continue;
            }
            put(string);
            if (next_code_ >= largest_code) {
                put(clear_code_);
                restart();
            } else {
                insert(string, own, next_code_++);
            }
            string = own;
        }
        put(string);
    }
    put(clear_code_ + 1);
    if (bit_count_ > 0) {
        block_[block_size_++] = static_cast<std::uint8_t>(bits_);
        if (block_size_ == 255) flush_block();
    }
    flush_block();
    bytes_.push_back(0);
    return bytes_;
}

}  // namespace zorblane
