// GIF reading for tests.
#include "support/gif_reader.h"

#include <gif_lib.h>

#include <stdexcept>

namespace zorblane::testing {

std::vector<GifFrame> read_gif(const std::filesystem::path& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif)
        throw std::runtime_error("cannot open " + path.string() + ": " + GifErrorString(error));
    if (DGifSlurp(gif) == GIF_ERROR) {
        DGifCloseFile(gif, &error);
        throw std::runtime_error("cannot read " + path.string());
    }
    std::vector<GifFrame> frames;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& saved = gif->SavedImages[i];
        GifFrame frame;
        frame.image.width = saved.ImageDesc.Width;
        frame.image.height = saved.ImageDesc.Height;
        frame.image.pixels.assign(saved.RasterBits,
                                  saved.RasterBits + frame.image.width * frame.image.height);
        const ColorMapObject* map =
            saved.ImageDesc.ColorMap ? saved.ImageDesc.ColorMap : gif->SColorMap;
        for (int c = 0; map && c < map->ColorCount; ++c) {
            frame.image.palette.push_back(
                {map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue});
        }
        GraphicsControlBlock control{};
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK)
            frame.delay_centiseconds = control.DelayTime;
        frames.push_back(std::move(frame));
    }
    DGifCloseFile(gif, &error);
    return frames;
}

}  // namespace zorblane::testing
