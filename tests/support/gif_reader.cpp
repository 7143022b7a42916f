// SPDX-License-Identifier: GPL-2.0-or-later
// Reading an animated GIF back frame by frame with giflib, and playing it as a player does.
#include "support/gif_reader.h"

#include <gif_lib.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace zorblane::testing {

namespace {

// Decodes GIF files with giflib into plain structs and compares what they show with PNG frames.
// slurp() opens and decodes a file or throws, and whoever calls it must close the handle it
// returns. read_stored() copies the images out before closing, so its results do not depend on
// giflib's memory. read_gif_pictures() draws those images over one another on a single canvas,
// keeping a copy after each, and difference_from_png_frame() checks one such copy pixel by pixel.
GifFileType* slurp(const std::filesystem::path& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif)
        throw std::runtime_error("cannot open " + path.string() + ": " + GifErrorString(error));
    if (DGifSlurp(gif) == GIF_ERROR) {
        // Nobody else holds the handle yet, so it has to be closed before the throw or it would
        // leak.
        DGifCloseFile(gif, &error);
        throw std::runtime_error("cannot read " + path.string());
    }
    return gif;
}

}  // namespace

// Nothing and 0 are different results: a file without the block gives nothing, while 0 is a count
// that was stored.
std::optional<int> read_gif_loop_count(const std::filesystem::path& path) {
    GifFileType* gif = slurp(path);
    std::optional<int> count;
    // giflib hands the extensions before an image to that image; the loop block's data follows
    // its name as a continuation block.
    const SavedImage* first = gif->ImageCount > 0 ? &gif->SavedImages[0] : nullptr;
    // Looks at neighbouring pairs of blocks, name then data, so the bound leaves room for i + 1. A
    // file without images skips the loop, and if several pairs match the last one counts.
    for (int i = 0; first && i + 1 < first->ExtensionBlockCount; ++i) {
        const ExtensionBlock& name = first->ExtensionBlocks[i];
        const ExtensionBlock& data = first->ExtensionBlocks[i + 1];
        if (name.Function == APPLICATION_EXT_FUNC_CODE && name.ByteCount == 11 &&
            std::memcmp(name.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3 &&
            data.Bytes[0] == 1) {
            // The count is stored low byte first: bytes 5 and 0 give 5, bytes 0 and 1 give 256.
            count = data.Bytes[1] | data.Bytes[2] << 8;
        }
    }
    int error = 0;
    DGifCloseFile(gif, &error);
    return count;
}

namespace {

struct StoredGif {
    int width = 0, height = 0;  // the logical screen's
    std::vector<GifFrame> frames;
};

StoredGif read_stored(const std::filesystem::path& path) {
    GifFileType* gif = slurp(path);
    int error = 0;
    std::vector<GifFrame> frames;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& saved = gif->SavedImages[i];
        GifFrame frame;
        frame.image.width = saved.ImageDesc.Width;
        frame.image.height = saved.ImageDesc.Height;
        // The raster belongs to giflib and goes when the file is closed, so it is copied, one
        // index per pixel.
        frame.image.pixels.assign(saved.RasterBits,
                                  saved.RasterBits + frame.image.width * frame.image.height);
        // An image's own palette goes before the file's shared one. With neither, the palette
        // stays empty, and read_gif_pictures() then throws at the first pixel that is not
        // transparent.
        const ColorMapObject* map =
            saved.ImageDesc.ColorMap ? saved.ImageDesc.ColorMap : gif->SColorMap;
        for (int c = 0; map && c < map->ColorCount; ++c) {
            frame.image.palette.push_back(
                {map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue});
        }
        frame.left = saved.ImageDesc.Left;
        frame.top = saved.ImageDesc.Top;
        GraphicsControlBlock control{};
        // An image without a graphics control block keeps GifFrame's defaults: no delay, disposal
        // 0 and no transparent index.
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
            frame.delay_centiseconds = control.DelayTime;
            frame.disposal = control.DisposalMode;
            if (control.TransparentColor != NO_TRANSPARENT_COLOR)
                frame.transparent = control.TransparentColor;
        }
        frames.push_back(std::move(frame));
    }
    StoredGif stored{gif->SWidth, gif->SHeight, std::move(frames)};
    DGifCloseFile(gif, &error);
    return stored;
}

}  // namespace

std::vector<GifFrame> read_gif(const std::filesystem::path& path) {
    return read_stored(path).frames;
}

std::vector<GifPicture> read_gif_pictures(const std::filesystem::path& path) {
    const auto [width, height, frames] = read_stored(path);
    if (!frames.empty() &&
        (frames.front().left != 0 || frames.front().top != 0 ||
         frames.front().image.width != width || frames.front().image.height != height))
        throw std::runtime_error(path.string() + ": the first image leaves the screen undrawn");
    std::vector<GifPicture> pictures;
    // The first image covers this canvas completely, so its starting colour can show only through
    // that image's transparent pixels.
    GifPicture shown{width, height, std::vector<Rgb8>(static_cast<std::size_t>(width) * height), 0};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const GifFrame& frame = frames[i];
        const IndexedImage& image = frame.image;
        // Checked before drawing, because the pixel writes below do no range check of their own.
        if (frame.left + image.width > width || frame.top + image.height > height)
            throw std::runtime_error(path.string() + ": image " + std::to_string(i + 1) +
                                     " lies outside the screen");
        std::optional<GifPicture> before;
        // The copy has to be taken before this image is drawn, as it is what the next one goes
        // over.
        if (frame.disposal == DISPOSE_PREVIOUS) before = shown;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const int index = image.pixels[static_cast<std::size_t>(y) * image.width + x];
                // An empty transparent equals no index, so such an image is drawn in full. This
                // comes before the palette check, which lets a transparent index lie past the
                // palette.
                if (frame.transparent == index) continue;
                if (index >= static_cast<int>(image.palette.size()))
                    throw std::runtime_error(path.string() + ": image " + std::to_string(i + 1) +
                                             " has an index past its palette");
                // On a screen 640 wide, an image at left 5, top 2 puts its pixel (3, 1) at (2 + 1)
                // * 640 + 5 + 3 = 1928.
                shown.pixels[static_cast<std::size_t>(frame.top + y) * width + frame.left + x] =
                    image.palette[static_cast<std::size_t>(index)];
            }
        }
        shown.delay_centiseconds = frame.delay_centiseconds;
        // Stored before the disposal, which changes only what the next image is drawn over.
        pictures.push_back(shown);
        // What the next image is drawn over.
        if (frame.disposal == DISPOSE_PREVIOUS) {
            shown = std::move(*before);
        } else if (frame.disposal == DISPOSE_BACKGROUND) {
            // Only this image's rectangle is reset, to Rgb8's default value; the rest of the
            // canvas stays.
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x)
                    shown.pixels[static_cast<std::size_t>(frame.top + y) * width + frame.left + x] =
                        {};
        }
    }
    return pictures;
}

// Goes row by row and reports the first pixel that differs. A png of any width but 720 is read as
// the graphics screen and must hold at least 320 x 200 pixels.
std::optional<std::string> difference_from_png_frame(const GifPicture& gif,
                                                     const IndexedImage& png) {
    if (gif.width != 640 || gif.height != 400) return "the GIF is not 640 x 400";
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 640; ++x) {
            // In text, x = 17 is column 1 of cell 2, so it maps to 2 * 9 + 1 = 19. The ninth
            // column of each PNG cell has no counterpart and is not compared. For graphics, (639,
            // 399) maps to (319, 199).
            const int png_x = png.width == 720 ? x / 8 * 9 + x % 8 : x / 2;
            const int png_y = png.width == 720 ? y : y / 2;
            if (gif.at(x, y) !=
                png.palette[png.pixels[static_cast<std::size_t>(png_y * png.width + png_x)]])
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") differs";
        }
    }
    return std::nullopt;
}

}  // namespace zorblane::testing
