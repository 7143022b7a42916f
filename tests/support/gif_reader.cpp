// SPDX-License-Identifier: GPL-2.0-or-later
// Reading an animated GIF back frame by frame with giflib.
#include "support/gif_reader.h"

#include <gif_lib.h>

#include <cstring>
#include <stdexcept>

namespace zorblane::testing {

namespace {

// Decodes a GIF with giflib and copies what the tests need into plain values. Both readers start
// with slurp, which opens the file and decodes it whole, since the images and their extensions are
// filled in only then. The handle it returns belongs to the caller, who closes it after the last
// copy. A file that cannot be opened or decoded throws.
GifFileType* slurp(const std::filesystem::path& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif)
        throw std::runtime_error("cannot open " + path.string() + ": " + GifErrorString(error));
    if (DGifSlurp(gif) == GIF_ERROR) {
        // The caller never gets this handle, so it is closed before the throw.
        DGifCloseFile(gif, &error);
        throw std::runtime_error("cannot read " + path.string());
    }
    return gif;
}

}  // namespace

std::optional<int> read_gif_loop_count(const std::filesystem::path& path) {
    GifFileType* gif = slurp(path);
    std::optional<int> count;
    // giflib hands the extensions before an image to that image; the loop block's data follows
    // its name as a continuation block.
    const SavedImage* first = gif->ImageCount > 0 ? &gif->SavedImages[0] : nullptr;
    // Looks at neighbouring pairs of blocks; the bound keeps the second one in range, and a file
    // without images skips the loop.
    for (int i = 0; first && i + 1 < first->ExtensionBlockCount; ++i) {
        const ExtensionBlock& name = first->ExtensionBlocks[i];
        const ExtensionBlock& data = first->ExtensionBlocks[i + 1];
        if (name.Function == APPLICATION_EXT_FUNC_CODE && name.ByteCount == 11 &&
            std::memcmp(name.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3 &&
            data.Bytes[0] == 1) {
            // The count is stored low byte first: 44 then 1 gives 300.
            count = data.Bytes[1] | data.Bytes[2] << 8;
        }
    }
    int error = 0;
    DGifCloseFile(gif, &error);
    return count;
}

std::vector<GifFrame> read_gif(const std::filesystem::path& path) {
    GifFileType* gif = slurp(path);
    int error = 0;
    std::vector<GifFrame> frames;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& saved = gif->SavedImages[i];
        GifFrame frame;
        frame.image.width = saved.ImageDesc.Width;
        frame.image.height = saved.ImageDesc.Height;
        // One palette index per byte, copied because closing the file frees the raster.
        frame.image.pixels.assign(saved.RasterBits,
                                  saved.RasterBits + frame.image.width * frame.image.height);
        // A frame's own colour map goes before the file's; with neither, the palette stays empty.
        const ColorMapObject* map =
            saved.ImageDesc.ColorMap ? saved.ImageDesc.ColorMap : gif->SColorMap;
        for (int c = 0; map && c < map->ColorCount; ++c) {
            frame.image.palette.push_back(
                {map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue});
        }
        GraphicsControlBlock control{};
        // An image without a graphics control block keeps the delay of 0.
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK)
            frame.delay_centiseconds = control.DelayTime;
        frames.push_back(std::move(frame));
    }
    DGifCloseFile(gif, &error);
    return frames;
}

}  // namespace zorblane::testing
