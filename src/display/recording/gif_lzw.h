// SPDX-License-Identifier: GPL-2.0-or-later
// The LZW code stream of one GIF image, as GIF decoders read it: the minimum code size, the codes
// in data sub-blocks of at most 255 bytes, the block terminator. A pixel may be marked as one
// that can be written either as its own index or as a second one (an unchanged pixel as the
// transparent index); each such pixel is written as whichever continues the string being matched,
// so that a frame's unchanged pixels cost no more than its changed ones. The codes follow giflib's
// encoder exactly in when they grow and when the table is cleared (at 4,095 entries), which every
// decoder reads.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace zorblane {

// A pixel of the stream: an index below 256, or with this flag, an index that may also be written
// as the alternative.
inline constexpr std::uint16_t either_way = 0x100;

class GifLzw {
  public:
    // The image data for pixels, each index below 1 << minimum_code_size (2 to 8), as is the
    // alternative where a pixel has the either_way flag. The bytes stay valid until the next call.
    const std::vector<std::uint8_t>& encode(std::span<const std::uint16_t> pixels,
                                            int minimum_code_size, int alternative = 0);

  private:
    int find(int prefix, int index) const;
    void insert(int prefix, int index, int code);
    void restart();
    const std::vector<std::uint16_t>& run_codes(int index);
    void add_string(int string, int index, bool lengthens_a_run);
    void put(int code);
    void flush_block();

    // The code of each string and index, at [prefix << index_bits_ | index], as generation_ << 12
    // | code: a new generation empties the table without writing it.
    std::vector<std::uint32_t> table_;
    std::uint32_t generation_ = 0;
    int index_bits_ = 0;
    // The codes of index repeated 1, 2, ... times, valid in the generation noted.
    std::array<std::vector<std::uint16_t>, 256> runs_;
    std::array<std::uint32_t, 256> run_generation_{};
    int clear_code_ = 0;
    int minimum_code_size_ = 0;
    std::vector<std::uint8_t> bytes_;
    std::uint8_t block_[255] = {};
    int block_size_ = 0;
    std::uint32_t bits_ = 0;  // not yet written, lowest first
    int bit_count_ = 0;
    int code_size_ = 0;
    int next_code_ = 0;
    int size_limit_ = 0;  // the next code that needs a bit more
};

}  // namespace zorblane
