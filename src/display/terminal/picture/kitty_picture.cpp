// SPDX-License-Identifier: GPL-2.0-or-later
// Kitty graphics: whole image first, changed bands after.
#include "display/terminal/picture/kitty_picture.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "display/terminal/picture/picture_sampling.h"
#include "display/terminal/text/terminal_sequences.h"

namespace zorblane {
namespace {

constexpr int image_id = 7013;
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
    if (i < bytes.size()) {
        const unsigned value = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0);
        out += digits[(value >> 18) & 63];
        out += digits[(value >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(value >> 6) & 63] : '=';
        out += '=';
    }
}

std::size_t base64_size(std::size_t bytes) {
    return (bytes + 2) / 3 * 4;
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

// The first and last column of a row whose colour changed; false when none did.
bool changed_columns(const IndexedImage& now, const IndexedImage& before, int y,
                     const std::array<bool, 256>& recoloured, int& first, int& last) {
    const std::uint8_t* row = now.pixels.data() + static_cast<std::size_t>(y) * now.width;
    const std::uint8_t* old = before.pixels.data() + static_cast<std::size_t>(y) * now.width;
    auto changed = [&](int x) {
        return row[x] == old[x] ? recoloured[row[x]]
                                : !(now.palette[row[x]] == before.palette[old[x]]);
    };
    first = 0;
    while (first < now.width && !changed(first)) ++first;
    if (first == now.width) return false;
    last = now.width - 1;
    while (!changed(last)) --last;
    return true;
}

}  // namespace

// One deflate stream for every edit: setting one up costs more than compressing a band.
class KittyPicture::Compressor {
  public:
    Compressor() {
        if (deflateInit(&stream_, 1) != Z_OK) throw std::runtime_error("zlib could not start");
    }
    ~Compressor() { deflateEnd(&stream_); }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    // The RGB bytes of a rectangle of the image, compressed.
    const std::vector<unsigned char>& rgb(const IndexedImage& image, int x, int y, int width,
                                          int height) {
        raw_.resize(static_cast<std::size_t>(width) * height * 3);
        unsigned char* to = raw_.data();
        for (int row = y; row < y + height; ++row) {
            const std::uint8_t* pixel =
                image.pixels.data() + static_cast<std::size_t>(row) * image.width + x;
            for (int column = 0; column < width; ++column) {
                const Rgb8& colour = image.palette[pixel[column]];
                *to++ = colour.red;
                *to++ = colour.green;
                *to++ = colour.blue;
            }
        }
        deflateReset(&stream_);
        packed_.resize(deflateBound(&stream_, static_cast<uLong>(raw_.size())));
        stream_.next_in = raw_.data();
        stream_.avail_in = static_cast<uInt>(raw_.size());
        stream_.next_out = packed_.data();
        stream_.avail_out = static_cast<uInt>(packed_.size());
        deflate(&stream_, Z_FINISH);  // the bound guarantees it ends in one call
        packed_.resize(stream_.total_out);
        return packed_;
    }

  private:
    z_stream stream_{};
    std::vector<unsigned char> raw_, packed_;
};

KittyPicture::KittyPicture(KittyUpdates updates)
    : updates_(updates), compressor_(std::make_unique<Compressor>()) {}
KittyPicture::~KittyPicture() = default;

// An edit of the image's frame, split into bands of rows until each one's data fits in a single
// escape: kitty 0.26 (Debian 12's) loses the place and size of an edit whose data comes in
// several chunks and shows the data as the whole image. A row of the image is at most 320
// pixels, well inside one chunk.
void KittyPicture::append_edit(int x, int y, int width, int height, std::string& out) {
    const std::vector<unsigned char>& data = compressor_->rgb(image_, x, y, width, height);
    if (base64_size(data.size()) > chunk_size && height > 1) {
        append_edit(x, y, width, height / 2, out);
        append_edit(x, y + height / 2, width, height - height / 2, out);
        return;
    }
    command("a=f,r=1,q=2,f=24,o=z,i=" + std::to_string(image_id) + ",x=" + std::to_string(x) +
                ",y=" + std::to_string(y) + ",s=" + std::to_string(width) +
                ",v=" + std::to_string(height),
            data, out);
}

Rendering KittyPicture::render(const ScreenView& screen, const PictureLayout& layout, int,
                               std::string& out) {
    // The terminal scales the image over the layout's cells, sharply (nearest pixel, as a
    // screenshot of kitty shows), so the screen goes as it is; only a picture smaller than the
    // screen is resampled here, where thin lines are kept.
    if (layout.pixel_width >= screen.width && layout.pixel_height >= screen.height) {
        image_.width = screen.width;
        image_.height = screen.height;
        image_.pixels.assign(screen.pixels.begin(), screen.pixels.end());
        image_.palette.assign(screen.colours.begin(), screen.colours.end());
    } else {
        image_ = resample(screen, layout.pixel_width, layout.pixel_height);
    }
    const bool same_place = sent_ && layout_ == layout && last_.width == image_.width &&
                            last_.height == image_.height &&
                            last_.palette.size() == image_.palette.size();
    const bool resend =
        !same_place || (updates_ == KittyUpdates::whole_images &&
                        (image_.pixels != last_.pixels || image_.palette != last_.palette));
    if (resend) {
        out += sequences::cursor_to(layout.top, layout.left);
        command("a=T,q=2,C=1,f=24,o=z,i=" + std::to_string(image_id) +
                    ",s=" + std::to_string(image_.width) + ",v=" + std::to_string(image_.height) +
                    ",c=" + std::to_string(layout.columns) + ",r=" + std::to_string(layout.rows),
                compressor_->rgb(image_, 0, 0, image_.width, image_.height), out);
    } else {
        std::array<bool, 256> recoloured{};
        for (std::size_t i = 0; i < image_.palette.size() && i < recoloured.size(); ++i)
            recoloured[i] = !(image_.palette[i] == last_.palette[i]);
        // Bands of consecutive changed rows, each sent as the rectangle its changes span.
        bool edited = false;
        int row = 0, first = 0, last = 0;
        while (row < image_.height) {
            if (!changed_columns(image_, last_, row, recoloured, first, last)) {
                ++row;
                continue;
            }
            const int band_top = row;
            int band_left = first, band_right = last;
            while (++row < image_.height &&
                   changed_columns(image_, last_, row, recoloured, first, last)) {
                band_left = std::min(band_left, first);
                band_right = std::max(band_right, last);
            }
            append_edit(band_left, band_top, band_right - band_left + 1, row - band_top, out);
            edited = true;
        }
        if (edited) out += "\x1b_Ga=a,c=1,q=2,i=" + std::to_string(image_id) + "\x1b\\";
    }
    std::swap(image_, last_);
    sent_ = true;
    layout_ = layout;
    return Rendering::done;
}

void KittyPicture::remove(std::string& out) {
    out += "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(image_id) + "\x1b\\";
    sent_ = false;
}

}  // namespace zorblane
