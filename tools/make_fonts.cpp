// SPDX-License-Identifier: GPL-2.0-or-later
// Build-time tool: reads two gzipped PSF console fonts through their Unicode tables and writes a
// C++ source holding their glyphs in code page 437 order, so the program needs no data files.
//   make_fonts FONT_8X8.psf.gz FONT_8X16.psf.gz OUTPUT.cpp
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen/code_page_437.h"

namespace {

// Turns two console fonts into two C++ arrays of 256 glyphs, indexed by code page 437 code.
// read_psf unpacks a font into bitmaps and a map from Unicode character to glyph number; glyph_for
// then goes from code to character to bitmap, and write_array prints the result. In between, main
// fills gaps in the small font from the large one. Glyphs are 8 pixels wide, so a row is one byte.
// Bad input travels as an exception to main, and the output is opened only after every code has
// its glyph, so a bad font leaves an earlier output untouched.
struct PsfFont {
    int height = 0;
    std::vector<std::vector<std::uint8_t>> glyphs;
    std::map<char32_t, int> glyph_of;  // first glyph listed for each Unicode character
};

// Gives the whole unpacked content in memory. zlib hands a file that is not gzipped through
// unchanged, so a plain PSF font works too.
std::vector<std::uint8_t> read_gzip(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) throw std::runtime_error("cannot open " + path);
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 65536> chunk{};
    // Outlives the loop on purpose: its last value tells a normal end (0) from a read error
    // (negative). The file is closed before that test so that the throw does not leave it open.
    int count;
    while ((count = gzread(file, chunk.data(), chunk.size())) > 0) {
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + count);
    }
    gzclose(file);
    if (count < 0) throw std::runtime_error("cannot read " + path);
    return bytes;
}

// Runs from the last byte, the most significant, down to the first: 0x20 0x01 with size 2 gives
// 0x0120, or 288. size may be at most 4, as the value has 32 bits. Reading past the end throws, so
// header reads need no check of their own.
std::uint32_t little_endian(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
    if (at + size > bytes.size()) throw std::runtime_error("font file is truncated");
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[at + i];
    return value;
}

// Decodes one UTF-8 character of a PSF2 Unicode table; advances at.
char32_t utf8_at(const std::vector<std::uint8_t>& bytes, std::size_t& at) {
    // The caller has to make sure that at is inside bytes.
    std::uint8_t lead = bytes[at++];
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    // The shift leaves the lead byte's payload: five bits for a two-byte character, four for three
    // bytes, three for four. C3 A9 gives 3, then 3 * 64 + 41 = 233, which is U+00E9. A character
    // cut off by the end of the data is returned as far as it got.
    char32_t value = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 0; i < extra && at < bytes.size(); ++i)
        value = (value << 6) | (bytes[at++] & 0x3F);
    return value;
}

PsfFont read_psf(const std::string& path) {
    std::vector<std::uint8_t> bytes = read_gzip(path);
    PsfFont font;
    std::size_t glyph_count, glyph_size, offset;
    bool psf2 = false;
    // PSF1 has a four-byte header: two magic bytes, a mode byte and the height. Bit 0 of the mode
    // means 512 glyphs and bit 1 a Unicode table, without which no code could be matched to a
    // glyph.
    if (bytes.size() >= 4 && bytes[0] == 0x36 && bytes[1] == 0x04) {
        glyph_count = (bytes[2] & 1) ? 512 : 256;
        glyph_size = font.height = bytes[3];
        offset = 4;
        if (!(bytes[2] & 2)) throw std::runtime_error(path + " has no Unicode table");
    } else if (bytes.size() >= 32 && little_endian(bytes, 0, 4) == 0x864AB572) {
        // PSF2 has 32-bit fields. The glyphs start where the header says it ends, not at a fixed
        // 32, so a longer header is stepped over.
        psf2 = true;
        offset = little_endian(bytes, 8, 4);
        if (!(little_endian(bytes, 12, 4) & 1))
            throw std::runtime_error(path + " has no Unicode table");
        glyph_count = little_endian(bytes, 16, 4);
        glyph_size = little_endian(bytes, 20, 4);
        font.height = static_cast<int>(little_endian(bytes, 24, 4));
        if (little_endian(bytes, 28, 4) != 8)
            throw std::runtime_error(path + " is not 8 pixels wide");
    } else {
        throw std::runtime_error(path + " is not a PSF font");
    }
    // Checked once for all glyphs, so the copies below cannot run past the end. 256 glyphs of 16
    // bytes behind a four-byte header need 4100 bytes.
    if (offset + glyph_count * glyph_size > bytes.size())
        throw std::runtime_error(path + " is truncated");
    for (std::size_t glyph = 0; glyph < glyph_count; ++glyph) {
        auto start = bytes.begin() + static_cast<std::ptrdiff_t>(offset + glyph * glyph_size);
        font.glyphs.emplace_back(start, start + static_cast<std::ptrdiff_t>(glyph_size));
    }
    // Each glyph's entry lists single characters, then optional sequences (which we skip), and ends
    // with a terminator: 0xFFFF / 0xFFFE in PSF1, 0xFF / 0xFE in PSF2.
    std::size_t at = offset + glyph_count * glyph_size;
    // Entries follow the glyphs in the same order, one for each. A table that ends early leaves
    // the remaining glyphs out of the map without an error here; main notices if a needed
    // character is absent.
    for (std::size_t glyph = 0; glyph < glyph_count && at < bytes.size(); ++glyph) {
        bool in_sequence = false;
        while (at < bytes.size()) {
            char32_t value;
            if (psf2) {
                // 0xFF and 0xFE never occur in UTF-8, so they can be tested before decoding.
                if (bytes[at] == 0xFF) {
                    ++at;
                    break;
                }
                if (bytes[at] == 0xFE) {
                    ++at;
                    in_sequence = true;
                    continue;
                }
                value = utf8_at(bytes, at);
            } else {
                value = little_endian(bytes, at, 2);
                at += 2;
                if (value == 0xFFFF) break;
                if (value == 0xFFFE) {
                    in_sequence = true;
                    continue;
                }
            }
            // emplace leaves an existing entry alone, which is what makes the first glyph win.
            // Characters in a sequence are left out because the glyph shows their combination, not
            // any one of them.
            if (!in_sequence) font.glyph_of.emplace(value, static_cast<int>(glyph));
        }
    }
    return font;
}

// An empty result means the font lacks the character, which differs from a blank glyph of height
// zeros. Code 0 is always blank, without a lookup.
std::vector<std::uint8_t> glyph_for(const PsfFont& font, std::uint8_t code) {
    if (code == 0) return std::vector<std::uint8_t>(font.height, 0);
    auto found = font.glyph_of.find(zorblane::cp437_to_unicode(code));
    if (found == font.glyph_of.end()) return {};
    return font.glyphs[found->second];
}

// The first glyph's size picks the element type, Glyph8x8 or Glyph8x16, so glyphs must not be
// empty and its members should share one size.
void write_array(std::ofstream& out, const char* name,
                 const std::vector<std::vector<std::uint8_t>>& glyphs) {
    out << "const std::array<Glyph8x" << glyphs[0].size() << ", 256> " << name << " = {{\n";
    for (std::size_t code = 0; code < glyphs.size(); ++code) {
        out << "    {{";
        for (std::size_t row = 0; row < glyphs[code].size(); ++row) {
            // Without the cast the stream would print the byte as a character.
            out << (row ? ", " : "") << static_cast<int>(glyphs[code][row]);
        }
        out << "}},  // " << code << "\n";
    }
    out << "}};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_fonts FONT_8X8.psf.gz FONT_8X16.psf.gz OUTPUT.cpp\n");
        return 2;
    }
    try {
        PsfFont small = read_psf(argv[1]);
        PsfFont large = read_psf(argv[2]);
        // The merging below reads rows 0 to 15 of the tall glyph and makes 8, so it relies on
        // these heights.
        if (small.height != 8 || large.height != 16)
            throw std::runtime_error("fonts must be 8x8 and 8x16");
        std::vector<std::vector<std::uint8_t>> glyphs8, glyphs16;
        // An int, since an eight-bit counter would wrap to 0 and never reach 256.
        for (int code = 0; code < 256; ++code) {
            auto tall = glyph_for(large, static_cast<std::uint8_t>(code));
            // The tall font has to be complete, as it is the fallback for the small one and has
            // none itself.
            if (tall.empty())
                throw std::runtime_error("8x16 font lacks code " + std::to_string(code));
            auto short_glyph = glyph_for(small, static_cast<std::uint8_t>(code));
            // A few picture characters are missing from the 8x8 font; merging the tall glyph's row
            // pairs gives a recognisable substitute rather than a blank.
            if (short_glyph.empty()) {
                // A pixel is set if either row of the pair has it: 0x18 and 0x3C merge to 0x3C.
                // Rows 0 and 1 make row 0, rows 14 and 15 make row 7.
                for (int row = 0; row < 8; ++row)
                    short_glyph.push_back(tall[2 * row] | tall[2 * row + 1]);
            }
            glyphs8.push_back(short_glyph);
            glyphs16.push_back(tall);
        }
        std::ofstream out(argv[3]);
        out << "// Generated by tools/make_fonts from " << argv[1] << " and " << argv[2] << ".\n"
            << "#include \"screen/font.h\"\n\nnamespace zorblane {\n\n";
        write_array(out, "glyphs_8x8", glyphs8);
        write_array(out, "glyphs_8x16", glyphs16);
        out << "}  // namespace zorblane\n";
        // A stream that has failed stays failed, so this one test also catches a failed open.
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[3]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_fonts: %s\n", error.what());
        return 1;
    }
    return 0;
}
