// SPDX-License-Identifier: GPL-2.0-or-later
// The changed rectangle of two pictures, and the frame that paints it with the fewest bytes.
#include "display/recording/gif_frame.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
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

    // Whether row y holds the same bytes as the one above in both pictures, as every other row
    // of the doubled graphics screen does.
    bool repeats_row_above(int y) const {
        const std::size_t width = static_cast<std::size_t>(next_.width);
        return y > 0 && std::memcmp(next_row(y), next_row(y - 1), width) == 0 &&
               std::memcmp(shown_row(y), shown_row(y - 1), width) == 0;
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
        if (!recoloured_in(shown, x, end))
            while (x + 8 <= end && same_eight(shown, next, x)) x += 8;
        while (x < end && !changed(shown, next, x)) ++x;
        return x;
    }

    // One past the last changed column of the row before end, or begin when there is none from
    // begin on.
    int last_change_end(int y, int begin, int end) const {
        const std::uint8_t* shown = shown_row(y);
        const std::uint8_t* next = next_row(y);
        if (!recoloured_in(shown, begin, end))
            while (end - 8 >= begin && same_eight(shown, next, end - 8)) end -= 8;
        while (end > begin && !changed(shown, next, end - 1)) --end;
        return end;
    }

    // Marks the indices next shows at the changed pixels of a row's columns from begin to end:
    // where no entry the row uses was recoloured, eight equal bytes at a time are passed over.
    void mark_changed(int y, int begin, int end, std::array<bool, 256>& used) const {
        const std::uint8_t* shown = shown_row(y);
        const std::uint8_t* next = next_row(y);
        bool recoloured_here = recoloured_.size() > few_recoloured;
        for (std::size_t i = 0; i < recoloured_.size() && !recoloured_here; ++i)
            recoloured_here =
                std::memchr(shown + begin, recoloured_[i], static_cast<std::size_t>(end - begin));
        int x = begin;
        if (!recoloured_here) {
            for (; x + 8 <= end; x += 8) {
                std::uint64_t before = 0, after = 0;
                std::memcpy(&before, shown + x, 8);
                std::memcpy(&after, next + x, 8);
                if (before == after) continue;
                for (int i = x; i < x + 8; ++i)
                    if (changed(shown, next, i)) used[next[i]] = true;
            }
        }
        for (; x < end; ++x)
            if (changed(shown, next, x)) used[next[x]] = true;
    }

  private:
    static constexpr std::size_t few_recoloured = 8;

    // Whether the shown row uses a recoloured entry between begin and end: if not, equal bytes
    // there are unchanged pixels.
    bool recoloured_in(const std::uint8_t* shown, int begin, int end) const {
        if (recoloured_.size() > few_recoloured) return true;
        for (const std::uint8_t index : recoloured_)
            if (std::memchr(shown + begin, index, static_cast<std::size_t>(end - begin)))
                return true;
        return false;
    }

    static bool same_eight(const std::uint8_t* shown, const std::uint8_t* next, int x) {
        std::uint64_t before = 0, after = 0;
        std::memcpy(&before, shown + x, sizeof before);
        std::memcpy(&after, next + x, sizeof after);
        return before == after;
    }

    static const std::uint8_t* row(const IndexedImage& image, int y) {
        return image.pixels.data() + static_cast<std::size_t>(y) * image.width;
    }

    const IndexedImage& shown_;
    const IndexedImage& next_;
    Colours before_, after_;
    std::vector<std::uint8_t> recoloured_;
};

// Whether the eight pixels from pixels on are one index: most of a frame's rectangle is runs of
// one colour, which are then marked and written a word at a time.
bool one_index(const std::uint8_t* pixels) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, pixels, sizeof eight);
    return eight == pixels[0] * std::uint64_t{0x0101010101010101};
}

// Marks the indices of a row's pixels from begin to end.
void mark_used(const std::uint8_t* row, int begin, int end, std::array<bool, 256>& used) {
    int x = begin;
    for (; x + 8 <= end; x += 8) {
        if (one_index(row + x)) {
            used[row[x]] = true;
        } else {
            for (int i = x; i < x + 8; ++i) used[row[i]] = true;
        }
    }
    for (; x < end; ++x) used[row[x]] = true;
}

// Writes a row's pixels from begin to end as the indices they map to.
std::uint8_t* mapped(const std::uint8_t* row, int begin, int end,
                     const std::array<std::uint8_t, 256>& map, std::uint8_t* out) {
    int x = begin;
    for (; x + 8 <= end; x += 8, out += 8) {
        if (one_index(row + x)) {
            std::memset(out, map[row[x]], 8);
        } else {
            for (int i = 0; i < 8; ++i) out[i] = map[row[x + i]];
        }
    }
    for (; x < end; ++x) *out++ = map[row[x]];
    return out;
}

struct Rectangle {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom one past the last
};

std::optional<Rectangle> changed_rectangle(const Comparison& comparison, int width, int height) {
    std::optional<Rectangle> found;
    bool above_changed = false;
    for (int y = 0; y < height; ++y) {
        // A row like the one above in both pictures changes where that one did.
        if (comparison.repeats_row_above(y)) {
            if (above_changed) found->bottom = y + 1;
            continue;
        }
        above_changed = false;
        if (!comparison.may_differ(y)) continue;
        const int left = comparison.first_change(y, 0, width);
        if (left == width) continue;
        above_changed = true;
        if (!found) {
            found = Rectangle{left, y, left + 1, y + 1};
        } else {
            found->left = std::min(found->left, left);
        }
        // Only the columns right of the rectangle so far can widen it.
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
                 std::span<std::uint8_t> pixels, GifImageEncoder& encoder) {
    GifImage image;
    image.left = area.left;
    image.top = area.top;
    image.width = area.right - area.left;
    image.height = area.bottom - area.top;
    const std::size_t entries = palette.colours.size() + (transparent ? 1 : 0);
    for (const std::uint32_t colour : palette.colours) image.palette.push_back(unpacked(colour));
    image.palette.resize(std::size_t{1} << bits_for(entries), Rgb8{0, 0, 0});
    image.transparent = transparent;
    image.data =
        encoder.encode(image.left, image.top, image.width, image.height, image.palette, pixels);
    return image;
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
                                  GifImageEncoder& encoder) {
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
    // The indices the rectangle uses, and those its changed pixels use.
    std::array<bool, 256> used{}, used_changed{};
    const auto row_of = [&](int y) {
        return next.pixels.data() + static_cast<std::size_t>(y) * next.width;
    };
    for (int y = area.top; y < area.bottom; ++y) {
        if (y > area.top && (comparison ? comparison->repeats_row_above(y)
                                        : std::memcmp(row_of(y), row_of(y - 1),
                                                      static_cast<std::size_t>(next.width)) == 0))
            continue;  // its indices are marked already
        mark_used(row_of(y), area.left, area.right, used);
        if (comparison) comparison->mark_changed(y, area.left, area.right, used_changed);
    }
    if (!comparison) used_changed = used;
    const LocalPalette all(used, after), changed(used_changed, after);
    // Unchanged pixels whose colour no changed pixel needs are the only ones that can be shorter
    // as transparent; others are written in their own colour where that is.
    const int transparent = static_cast<int>(changed.colours.size());
    std::array<std::uint8_t, 256> opaque_pixel{}, changed_pixel{};
    bool transparency_pays = false;
    for (int index = 0; index < 256; ++index) {
        if (!used[index]) continue;
        opaque_pixel[index] = static_cast<std::uint8_t>(all.of(after[index]));
        const int own = changed.of(after[index]);
        changed_pixel[index] = static_cast<std::uint8_t>(own >= 0 ? own : transparent);
        transparency_pays = transparency_pays || own < 0;
    }
    const std::size_t count =
        static_cast<std::size_t>(area.right - area.left) * (area.bottom - area.top);
    const std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[count]);
    const std::span<std::uint8_t> written(pixels.get(), count);
    const std::size_t width = static_cast<std::size_t>(area.right - area.left);
    const auto opaque = [&] {
        std::uint8_t* pixel = pixels.get();
        for (int y = area.top; y < area.bottom; ++y) {
            const std::uint8_t* row = row_of(y);
            if (y > area.top &&
                std::memcmp(row + area.left, row_of(y - 1) + area.left, width) == 0) {
                pixel = std::copy(pixel - width, pixel, pixel);
                continue;
            }
            pixel = mapped(row, area.left, area.right, opaque_pixel, pixel);
        }
        return encoded(area, all, std::nullopt, written, encoder);
    };
    if (!transparency_pays || transparent >= 256) return opaque();
    // Changed pixels in their colour; unchanged ones transparent, or their own colour where the
    // changed ones need it anyway and it goes on the run of the pixel before, so that runs stay
    // long. A row like the one above is written as that one was, to be matched as a whole.
    std::uint8_t* pixel = pixels.get();
    std::uint8_t previous = static_cast<std::uint8_t>(transparent);
    for (int y = area.top; y < area.bottom; ++y) {
        if (y > area.top && comparison->repeats_row_above(y)) {
            pixel = std::copy(pixel - width, pixel, pixel);
            continue;
        }
        const std::uint8_t* row = row_of(y);
        const std::uint8_t* shown_row = comparison->shown_row(y);
        for (int x = area.left; x < area.right; ++x) {
            const std::uint8_t local = changed_pixel[row[x]];
            previous = comparison->changed(shown_row, row, x) || local == previous
                           ? local
                           : static_cast<std::uint8_t>(transparent);
            *pixel++ = previous;
        }
    }
    GifImage with_transparency = encoded(area, changed, transparent, written, encoder);
    // The transparent index costs a bit a code where it needs a larger palette; only then can
    // the opaque image be the shorter.
    if (bits_for(all.colours.size()) < bits_for(changed.colours.size() + 1)) {
        GifImage without = opaque();
        if (without.data.size() < with_transparency.data.size()) return without;
    }
    return with_transparency;
}

}  // namespace zorblane
