// SPDX-License-Identifier: GPL-2.0-or-later
// The sixel encoder for indexed pictures. The cost is per band and source column, not per
// target pixel: a source column repeated across target columns becomes one run.
#include "display/terminal/picture/sixel_encoder.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace zorblane {
namespace {

constexpr int band_height = 6;  // pixel rows in one sixel

struct ColumnRun {
    int source = 0;  // the source column shown
    int length = 0;  // how many target columns in a row show it
};

std::vector<ColumnRun> column_runs(int source_width, int target_width) {
    std::vector<ColumnRun> runs;
    for (int x = 0; x < target_width; ++x) {
        const int source =
            static_cast<int>(static_cast<long long>(x) * source_width / target_width);
        if (runs.empty() || runs.back().source != source) {
            runs.push_back({source, 1});
        } else {
            ++runs.back().length;
        }
    }
    return runs;
}

void append_number(int value, std::string& out) {
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// A component 0-255 as the percentage sixel colours are given in.
int percent(std::uint8_t component) {
    return (component * 100 + 127) / 255;
}

// Collects equal sixels into repeats as a colour's row is written left to right.
class SixelRow {
  public:
    explicit SixelRow(std::string& out) : out_(out) {}
    void add(char sixel, int count) {
        if (sixel != sixel_) {
            flush();
            sixel_ = sixel;
        }
        count_ += count;
    }
    // Trailing blanks say nothing and are left out.
    void finish() {
        if (sixel_ != '?') flush();
        sixel_ = 0;
        count_ = 0;
    }

  private:
    void flush() {
        if (count_ > 3) {  // "!12x" is shorter than four or more copies
            out_ += '!';
            append_number(count_, out_);
            out_ += sixel_;
        } else {
            out_.append(static_cast<std::size_t>(count_), sixel_);
        }
        count_ = 0;
    }

    std::string& out_;
    char sixel_ = 0;
    int count_ = 0;
};

// The colours present, each distinct colour one register; register_of maps an attribute.
std::vector<Rgb8> assign_registers(const IndexedImage& image,
                                   std::array<std::uint8_t, 256>& register_of) {
    std::array<bool, 256> used{};
    for (const std::uint8_t attribute : image.pixels) used[attribute] = true;
    std::vector<Rgb8> registers;
    for (int attribute = 0; attribute < 256; ++attribute) {
        if (!used[attribute]) continue;
        const Rgb8 colour = static_cast<std::size_t>(attribute) < image.palette.size()
                                ? image.palette[static_cast<std::size_t>(attribute)]
                                : Rgb8{};
        const auto found = std::find(registers.begin(), registers.end(), colour);
        register_of[attribute] = static_cast<std::uint8_t>(found - registers.begin());
        if (found == registers.end()) registers.push_back(colour);
    }
    return registers;
}

}  // namespace

void append_scaled_sixels(const IndexedImage& image, int width, int height, std::string& out,
                          const std::vector<bool>& bands) {
    if (width <= 0 || height <= 0 || image.width <= 0 || image.height <= 0) return;
    std::array<std::uint8_t, 256> register_of{};
    const std::vector<Rgb8> registers = assign_registers(image, register_of);

    // Pixel aspect 1:1 and the size up front; transparent background, as every pixel is painted.
    out += "\x1bP0;1;0q\"1;1;";
    append_number(width, out);
    out += ';';
    append_number(height, out);
    for (std::size_t i = 0; i < registers.size(); ++i) {
        out += '#';
        append_number(static_cast<int>(i), out);
        out += ";2;";
        append_number(percent(registers[i].red), out);
        out += ';';
        append_number(percent(registers[i].green), out);
        out += ';';
        append_number(percent(registers[i].blue), out);
    }

    // Most of the picture is attribute 0: a band's runs where every pixel is 0 ("quiet" runs)
    // are all one sixel of that colour and need no look at the colours.
    const std::vector<ColumnRun> runs = column_runs(image.width, width);
    const std::size_t zero_colour = register_of[0];
    // masks[colour * runs + run]: the band's sixel bits of that colour in that busy run.
    std::vector<std::uint8_t> masks(registers.size() * runs.size());
    std::vector<std::uint8_t> present(registers.size());
    std::vector<std::uint8_t> combined(static_cast<std::size_t>(image.width));
    std::vector<std::size_t> busy;
    busy.reserve(runs.size());
    for (int band_top = 0; band_top < height; band_top += band_height) {
        const std::size_t band = static_cast<std::size_t>(band_top / band_height);
        if (band < bands.size() && !bands[band]) {
            if (band_top + band_height < height) out += '-';
            continue;
        }
        // The band's target rows grouped by the source row they show, each with its bits.
        struct SourceRow {
            const std::uint8_t* pixels;
            std::uint8_t bits;
        };
        std::array<SourceRow, band_height> rows{};
        std::size_t row_count = 0;
        std::uint8_t band_bits = 0;
        for (int k = 0; k < band_height && band_top + k < height; ++k) {
            const long long source_y = static_cast<long long>(band_top + k) * image.height / height;
            const std::uint8_t* pixels =
                image.pixels.data() + static_cast<std::size_t>(source_y) * image.width;
            const auto bit = static_cast<std::uint8_t>(1 << k);
            band_bits |= bit;
            if (row_count > 0 && rows[row_count - 1].pixels == pixels) {
                rows[row_count - 1].bits |= bit;
            } else {
                rows[row_count++] = {pixels, bit};
            }
        }
        std::copy_n(rows[0].pixels, image.width, combined.begin());
        for (std::size_t r = 1; r < row_count; ++r) {
            for (int x = 0; x < image.width; ++x) combined[x] |= rows[r].pixels[x];
        }
        busy.clear();
        for (std::size_t run = 0; run < runs.size(); ++run) {
            if (combined[runs[run].source] == 0) continue;
            busy.push_back(run);
            for (std::size_t r = 0; r < row_count; ++r) {
                const std::size_t colour = register_of[rows[r].pixels[runs[run].source]];
                masks[colour * runs.size() + run] |= rows[r].bits;
                present[colour] = 1;
            }
        }
        if (busy.size() < runs.size()) present[zero_colour] = 1;

        bool first_colour = true;
        for (std::size_t colour = 0; colour < registers.size(); ++colour) {
            if (!present[colour]) continue;
            present[colour] = 0;
            if (!first_colour) out += '$';  // back to the band's start for the next colour
            first_colour = false;
            out += '#';
            append_number(static_cast<int>(colour), out);
            const char quiet = colour == zero_colour ? static_cast<char>('?' + band_bits) : '?';
            std::uint8_t* mask = masks.data() + colour * runs.size();
            SixelRow row(out);
            std::size_t next = 0;  // the first run not yet written
            auto add_quiet_runs = [&](std::size_t end) {
                int count = 0;
                for (; next < end; ++next) count += runs[next].length;
                if (count > 0) row.add(quiet, count);
            };
            for (const std::size_t run : busy) {
                add_quiet_runs(run);
                row.add(static_cast<char>('?' + mask[run]), runs[run].length);
                mask[run] = 0;
                next = run + 1;
            }
            add_quiet_runs(runs.size());
            row.finish();
        }
        if (band_top + band_height < height) out += '-';
    }
    out += "\x1b\\";
}

}  // namespace zorblane
