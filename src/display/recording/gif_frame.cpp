// SPDX-License-Identifier: GPL-2.0-or-later
// The changed rectangle of two pictures, and the frame that paints it with the fewest bytes.
#include "display/recording/gif_frame.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

namespace zorblane {
namespace {

// Each palette entry as one number, 0 past the palette's end, so that colours compare at once.
using Colours = std::array<std::uint32_t, 256>;

Colours packed(const std::vector<Rgb8>& palette) {
    Colours colours{};
    for (std::size_t i = 0; i < palette.size() && i < colours.size(); ++i) {
        colours[i] = 0xFF000000u | static_cast<std::uint32_t>(palette[i].red) << 16 |
                     static_cast<std::uint32_t>(palette[i].green) << 8 | palette[i].blue;
    }
    return colours;
}

Rgb8 unpacked(std::uint32_t colour) {
    return {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
            static_cast<std::uint8_t>(colour)};
}

// Compares two pictures row by row. Most rows of an animation are the same bytes under the same
// colours: those are passed over with memcmp, and, when a few palette entries changed, with a
// memchr for each, before any pixel is looked at alone.
class Comparison {
  public:
    Comparison(const IndexedImage& shown, const IndexedImage& next)
        : shown_(shown), next_(next), before_(packed(shown.palette)), after_(packed(next.palette)) {
        for (int index = 0; index < 256; ++index)
            if (before_[index] != after_[index])
                recoloured_.push_back(static_cast<std::uint8_t>(index));
    }

    const std::uint8_t* shown_row(int y) const { return row(shown_, y); }
    const std::uint8_t* next_row(int y) const { return row(next_, y); }

    bool changed(const std::uint8_t* shown, const std::uint8_t* next, int x) const {
        return before_[shown[x]] != after_[next[x]];
    }

    // False only when no pixel of the row changes colour; true may still be a row that looks
    // the same.
    bool may_differ(int y) const {
        const std::uint8_t* shown = shown_row(y);
        const std::size_t width = static_cast<std::size_t>(next_.width);
        if (std::memcmp(shown, next_row(y), width) != 0) return true;
        if (recoloured_.size() > few_recoloured) return true;
        for (const std::uint8_t index : recoloured_)
            if (std::memchr(shown, index, width)) return true;
        return false;
    }

    // The first changed column of the row from x on, or end when there is none before it.
    int first_change(int y, int x, int end) const {
        const std::uint8_t* shown = shown_row(y);
        const std::uint8_t* next = next_row(y);
        while (x < end && !changed(shown, next, x)) ++x;
        return x;
    }

    // One past the last changed column of the row before end, or begin when there is none from
    // begin on.
    int last_change_end(int y, int begin, int end) const {
        const std::uint8_t* shown = shown_row(y);
        const std::uint8_t* next = next_row(y);
        while (end > begin && !changed(shown, next, end - 1)) --end;
        return end;
    }

    const Colours& after() const { return after_; }

  private:
    static constexpr std::size_t few_recoloured = 8;

    static const std::uint8_t* row(const IndexedImage& image, int y) {
        return image.pixels.data() + static_cast<std::size_t>(y) * image.width;
    }

    const IndexedImage& shown_;
    const IndexedImage& next_;
    Colours before_, after_;
    std::vector<std::uint8_t> recoloured_;
};

struct Rectangle {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom one past the last
};

std::optional<Rectangle> changed_rectangle(const Comparison& comparison, int width, int height) {
    std::optional<Rectangle> found;
    for (int y = 0; y < height; ++y) {
        if (!comparison.may_differ(y)) continue;
        // Only the columns outside the rectangle so far can widen it.
        const int left = comparison.first_change(y, 0, width);
        if (left == width) continue;
        if (!found) {
            found = Rectangle{left, y, left + 1, y + 1};
        } else {
            found->left = std::min(found->left, left);
        }
        found->right = std::max(found->right,
                                comparison.last_change_end(y, std::max(left, found->right), width));
        found->right = std::max(found->right, left + 1);
        found->bottom = y + 1;
    }
    return found;
}

// The bits a palette of count colours needs, at least 1.
int bits_for(std::size_t count) {
    int bits = 1;
    while ((std::size_t{1} << bits) < count) ++bits;
    return bits;
}

// The distinct colours of the picture indices used.
struct LocalPalette {
    std::vector<std::uint32_t> colours;

    LocalPalette(const std::array<bool, 256>& used, const Colours& picture) {
        for (int index = 0; index < 256; ++index) {
            if (used[index] &&
                std::find(colours.begin(), colours.end(), picture[index]) == colours.end())
                colours.push_back(picture[index]);
        }
    }

    // The local index of a colour, -1 for one not in the palette.
    int of(std::uint32_t colour) const {
        const auto found = std::find(colours.begin(), colours.end(), colour);
        return found == colours.end() ? -1 : static_cast<int>(found - colours.begin());
    }
};

GifImage encoded(const Rectangle& area, const LocalPalette& palette, std::optional<int> transparent,
                 std::span<const std::uint16_t> pixels, GifLzw& lzw) {
    GifImage image;
    image.left = area.left;
    image.top = area.top;
    image.width = area.right - area.left;
    image.height = area.bottom - area.top;
    const std::size_t entries = palette.colours.size() + (transparent ? 1 : 0);
    const int bits = bits_for(entries);
    for (const std::uint32_t colour : palette.colours) image.palette.push_back(unpacked(colour));
    image.palette.resize(std::size_t{1} << bits, Rgb8{0, 0, 0});
    image.transparent = transparent;
    image.data = lzw.encode(pixels, std::max(2, bits), transparent.value_or(0));
    return image;
}

// The image's bytes besides the pixels that differ between two ways of writing it.
std::size_t size_of(const GifImage& image) {
    return image.data.size() + 3 * image.palette.size();
}

}  // namespace

bool looks_the_same(const IndexedImage& first, const IndexedImage& second) {
    const Comparison comparison(first, second);
    for (int y = 0; y < second.height; ++y)
        if (comparison.may_differ(y) && comparison.first_change(y, 0, second.width) < second.width)
            return false;
    return true;
}

std::optional<GifImage> gif_image(const IndexedImage* shown, const IndexedImage& next,
                                  GifLzw& lzw) {
    Rectangle area{0, 0, next.width, next.height};
    std::optional<Comparison> comparison;
    if (shown) {
        comparison.emplace(*shown, next);
        const std::optional<Rectangle> changed =
            changed_rectangle(*comparison, next.width, next.height);
        if (!changed) return std::nullopt;
        area = *changed;
    }
    const Colours after = packed(next.palette);
    // Each pixel of the rectangle as its index, with either_way when it is unchanged; and the
    // indices the changed and the unchanged pixels use.
    std::array<bool, 256> used_changed{}, used_unchanged{};
    std::vector<std::uint16_t> pixels(static_cast<std::size_t>(area.right - area.left) *
                                      (area.bottom - area.top));
    std::uint16_t* pixel = pixels.data();
    for (int y = area.top; y < area.bottom; ++y) {
        const std::uint8_t* row = next.pixels.data() + static_cast<std::size_t>(y) * next.width;
        if (!comparison) {
            for (int x = area.left; x < area.right; ++x) used_changed[row[x]] = true;
            pixel = std::copy(row + area.left, row + area.right, pixel);
            continue;
        }
        const std::uint8_t* shown_row = comparison->shown_row(y);
        for (int x = area.left; x < area.right; ++x) {
            const std::uint8_t index = row[x];
            const bool unchanged = !comparison->changed(shown_row, row, x);
            (unchanged ? used_unchanged : used_changed)[index] = true;
            *pixel++ = static_cast<std::uint16_t>(index | (unchanged ? either_way : 0));
        }
    }
    std::array<bool, 256> used{};
    bool any_unchanged = false;
    for (int index = 0; index < 256; ++index) {
        used[index] = used_changed[index] || used_unchanged[index];
        any_unchanged = any_unchanged || used_unchanged[index];
    }
    const LocalPalette all(used, after), changed(used_changed, after);
    // What each pixel becomes, by its index and whether it is unchanged.
    std::array<std::uint16_t, 2 * 256> opaque_pixel{}, transparent_pixel{};
    bool transparency_pays = false;
    const int transparent = static_cast<int>(changed.colours.size());
    for (int index = 0; index < 256; ++index) {
        if (!used[index]) continue;
        const auto local = static_cast<std::uint16_t>(all.of(after[index]));
        opaque_pixel[index] = opaque_pixel[index | either_way] = local;
        const int own = changed.of(after[index]);
        transparent_pixel[index] = static_cast<std::uint16_t>(own);
        transparent_pixel[index | either_way] =
            static_cast<std::uint16_t>(own >= 0 ? own | either_way : transparent);
        // Unchanged pixels whose colour the changed ones never need are the only ones that can
        // be shorter as transparent; others are written in their own colour where that is.
        transparency_pays = transparency_pays || (used_unchanged[index] && own < 0);
    }
    const auto written = [&](std::vector<std::uint16_t>& local,
                             const std::array<std::uint16_t, 2 * 256>& mapping,
                             const LocalPalette& palette, std::optional<int> transparent_index) {
        for (std::uint16_t& value : local) value = mapping[value];
        return encoded(area, palette, transparent_index, local, lzw);
    };
    if (!any_unchanged || !transparency_pays || transparent >= 256)
        return written(pixels, opaque_pixel, all, std::nullopt);
    // The transparent index costs a bit a code where it needs a larger palette; only then can
    // the opaque image be the shorter.
    if (bits_for(all.colours.size()) < bits_for(changed.colours.size() + 1)) {
        std::vector<std::uint16_t> copy = pixels;
        GifImage with_transparency = written(copy, transparent_pixel, changed, transparent);
        GifImage without = written(pixels, opaque_pixel, all, std::nullopt);
        return size_of(without) < size_of(with_transparency) ? without : with_transparency;
    }
    return written(pixels, transparent_pixel, changed, transparent);
}

}  // namespace zorblane
