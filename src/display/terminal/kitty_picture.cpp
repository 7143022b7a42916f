// Kitty graphics: whole image first, changed bands after.
#include "display/terminal/kitty_picture.h"

#include <zlib.h>

#include <algorithm>

#include "display/terminal/picture_sampling.h"

namespace zorblane {
namespace {

// Draws a screen as a kitty graphics image and keeps the last picture sent, so that later frames
// cost only what changed. A render resamples the screen, then either places the whole image or,
// when position, cell span and pixel size all match the last one, compares pixels and sends edits
// of frame 1. Both paths pack RGB bytes with zlib, encode them as base64 and split them into
// escapes appended to the caller's string. Dropping the stored picture makes the next render send
// everything again.
constexpr int image_id = 7013;
// A multiple of four, so that no base64 group is split between two escapes.
constexpr std::size_t chunk_size = 4096;  // the protocol's largest payload per escape

void append_base64(const std::vector<unsigned char>& bytes, std::string& out) {
    static constexpr char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned value = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += digits[(value >> 18) & 63];
        out += digits[(value >> 12) & 63];
        out += digits[(value >> 6) & 63];
        out += digits[value & 63];
    }
    // One or two bytes are left over: one gives two digits and "==", two give three digits and
    // "=".
    if (i < bytes.size()) {
        const unsigned value = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0);
        out += digits[(value >> 18) & 63];
        out += digits[(value >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(value >> 6) & 63] : '=';
        out += '=';
    }
}

// RGB bytes of a rectangle of the image, zlib-compressed.
std::vector<unsigned char> compressed_rgb(const IndexedImage& image, int x, int y, int width,
                                          int height) {
    std::vector<unsigned char> rgb;
    rgb.reserve(static_cast<std::size_t>(width) * height * 3);
    for (int row = y; row < y + height; ++row) {
        const std::uint8_t* pixel =
            image.pixels.data() + static_cast<std::size_t>(row) * image.width + x;
        for (int column = 0; column < width; ++column) {
            const Rgb8& colour = image.palette[pixel[column]];
            rgb.insert(rgb.end(), {colour.red, colour.green, colour.blue});
        }
    }
    // Holds the buffer's capacity going in and the compressed length coming out, hence the resize
    // afterwards.
    uLongf size = compressBound(static_cast<uLong>(rgb.size()));
    std::vector<unsigned char> packed(size);
    compress2(packed.data(), &size, rgb.data(), static_cast<uLong>(rgb.size()), 1);
    packed.resize(size);
    return packed;
}

// One graphics command with its payload split into chunks.
void command(const std::string& keys, const std::vector<unsigned char>& payload, std::string& out) {
    std::string data;
    append_base64(payload, data);
    for (std::size_t at = 0; at < data.size() || at == 0; at += chunk_size) {
        const bool last = at + chunk_size >= data.size();
        out += "\x1b_G";
        if (at == 0) out += keys + ",";
        out += last ? "m=0;" : "m=1;";
        out.append(data, at, chunk_size);
        out += "\x1b\\";
        if (data.empty()) break;
    }
}

// Compares colours, not palette indices: a palette change alone counts as a change, and two
// indices of the same colour do not.
bool pixel_changed(const IndexedImage& a, const IndexedImage& b, std::size_t at) {
    return !(a.palette[a.pixels[at]] == b.palette[b.pixels[at]]);
}

}  // namespace

void KittyPicture::render(const ScreenView& screen, const PictureLayout& layout, std::string& out) {
    IndexedImage image = resample(screen, layout.pixel_width, layout.pixel_height);
    // Edits are in image pixels, so the size must match as well as the place. Testing last_ first
    // guards the dereferences after it.
    const bool same_place = last_ && layout_.left == layout.left && layout_.top == layout.top &&
                            layout_.columns == layout.columns && layout_.rows == layout.rows &&
                            last_->width == image.width && last_->height == image.height;
    if (!same_place) {
        // The image is placed at the cursor, whose row and column count from 1 while the layout's
        // count from 0.
        out +=
            "\x1b[" + std::to_string(layout.top + 1) + ";" + std::to_string(layout.left + 1) + "H";
        command("a=T,q=2,C=1,f=24,o=z,i=" + std::to_string(image_id) +
                    ",s=" + std::to_string(image.width) + ",v=" + std::to_string(image.height) +
                    ",c=" + std::to_string(layout.columns) + ",r=" + std::to_string(layout.rows),
                compressed_rgb(image, 0, 0, image.width, image.height), out);
    } else {
        // Bands of consecutive changed rows, each sent as the rectangle its changes span.
        bool edited = false;
        int row = 0;
        while (row < image.height) {
            auto changed_columns = [&](int y, int& first, int& last) {
                first = image.width;
                last = -1;
                for (int x = 0; x < image.width; ++x) {
                    if (pixel_changed(image, *last_,
                                      static_cast<std::size_t>(y) * image.width + x)) {
                        first = std::min(first, x);
                        last = x;
                    }
                }
                return last >= 0;
            };
            int first = 0, last = 0;
            if (!changed_columns(row, first, last)) {
                ++row;
                continue;
            }
            const int band_top = row;
            int band_left = first, band_right = last;
            // Changes in columns 10-20 of row 3 and 5-12 of row 4 make one rectangle at x=5, y=3,
            // 16 wide and 2 high.
            while (++row < image.height && changed_columns(row, first, last)) {
                band_left = std::min(band_left, first);
                band_right = std::max(band_right, last);
            }
            const int width = band_right - band_left + 1, height = row - band_top;
            command("a=f,r=1,q=2,f=24,o=z,i=" + std::to_string(image_id) +
                        ",x=" + std::to_string(band_left) + ",y=" + std::to_string(band_top) +
                        ",s=" + std::to_string(width) + ",v=" + std::to_string(height),
                    compressed_rgb(image, band_left, band_top, width, height), out);
            edited = true;
        }
        // Selects frame 1 as the current one after all its edits, and is left out when nothing
        // changed.
        if (edited) out += "\x1b_Ga=a,c=1,q=2,i=" + std::to_string(image_id) + "\x1b\\";
    }
    // Must come after the comparison, which needs the previous picture.
    last_ = std::move(image);
    layout_ = layout;
}

void KittyPicture::remove(std::string& out) {
    out += "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(image_id) + "\x1b\\";
    last_.reset();
}

}  // namespace zorblane
