// SPDX-License-Identifier: GPL-2.0-or-later
// GIF's LZW with a direct string table, one entry for each code and index.
#include "display/recording/gif_lzw.h"

#include <algorithm>
#include <cstring>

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
        run_generation_.fill(0);
        generation_ = 1;
    }
    code_size_ = minimum_code_size_ + 1;
    size_limit_ = 1 << code_size_;
    next_code_ = clear_code_ + 2;
}

const std::vector<std::uint16_t>& GifLzw::run_codes(int index) {
    if (run_generation_[index] != generation_) {
        run_generation_[index] = generation_;
        runs_[index].assign(1, static_cast<std::uint16_t>(index));
    }
    return runs_[index];
}

// Writes the string's code and adds the string and index as a new one, or clears the table
// once it is full. A run of index followed by index is a longer run.
void GifLzw::add_string(int string, int index, bool lengthens_a_run) {
    put(string);
    if (next_code_ >= largest_code) {
        put(clear_code_);
        restart();
        return;
    }
    if (lengthens_a_run) {
        run_codes(index);
        runs_[index].push_back(static_cast<std::uint16_t>(next_code_));
    }
    insert(string, index, next_code_++);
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
    if (table_.size() < needed) table_.resize(needed, 0);
    clear_code_ = 1 << minimum_code_size;
    restart();
    bits_ = 0;
    bit_count_ = 0;
    block_size_ = 0;
    put(clear_code_);
    if (!pixels.empty()) {
        int string = pixels[0] & 0xFF;
        // Whether the string is one index over and over: then a run of that index is matched
        // through the codes of its runs, without a look-up for each pixel.
        int run = string;
        std::size_t run_length = 1;
        const std::size_t count = pixels.size();
        for (std::size_t i = 1; i < count; ++i) {
            const std::uint16_t pixel = pixels[i];
            const int own = pixel & 0xFF;
            if (pixel == run) {
                // Four pixels at a time while they all continue the run.
                std::size_t end = i + 1;
                const std::uint64_t four = pixel * 0x0001000100010001u;
                for (std::uint64_t next = 0; end + 4 <= count; end += 4) {
                    std::memcpy(&next, pixels.data() + end, sizeof next);
                    if (next != four) break;
                }
                while (end < count && pixels[end] == pixel) ++end;
                std::size_t left = end - i;
                for (;;) {
                    const std::vector<std::uint16_t>& codes = run_codes(run);
                    if (run_length + left <= codes.size()) {
                        run_length += left;
                        string = codes[run_length - 1];
                        break;
                    }
                    // The longest run known, then a pixel that makes a longer one.
                    left -= codes.size() - run_length + 1;
                    string = codes.back();
                    add_string(string, run, true);
                    string = run;
                    run_length = 1;
                    if (left == 0) break;
                }
                i = end - 1;
                continue;
            }
            int index = own;
            int longer = find(string, own);
            if (longer < 0 && (pixel & either_way)) {
                longer = find(string, alternative);
                index = alternative;
            }
            if (longer >= 0) {
                string = longer;
                if (index == run) {
                    ++run_length;
                } else {
                    run = -1;
                }
                continue;
            }
            add_string(string, own, run == own);
            string = own;
            run = own;
            run_length = 1;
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
