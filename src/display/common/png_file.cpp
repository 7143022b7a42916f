// SPDX-License-Identifier: GPL-2.0-or-later
// PNG writing and reading with libspng.
#include "display/common/png_file.h"

#include <spng.h>
#include <stdio.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace zorblane {
namespace {

struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

// For reading only: the writer calls fclose itself, because there its result decides whether the
// picture is whole.
struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

[[noreturn]] void fail(const std::filesystem::path& path, const std::string& reason) {
    throw PngError("cannot write " + path.string() + ": " + reason);
}

// Encodes the picture into the new file and puts it in place.
void write_into(std::optional<NewFile>& partial, const IndexedImage& image) {
    const std::filesystem::path path = partial->destination();
    // A failed fdopen leaves the descriptor open and still held by the NewFile, whose destructor
    // then closes it and removes the file.
    std::FILE* file = fdopen(partial->descriptor(), "wb");
    if (!file) fail(path, std::strerror(errno));
    // From here the FILE owns the descriptor; were it not released, both fclose and the NewFile
    // would close it.
    partial->release_descriptor();

    Context context(spng_ctx_new(SPNG_CTX_ENCODER));
    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(image.width);
    header.height = static_cast<std::uint32_t>(image.height);
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_INDEXED;
    spng_plte palette{};
    palette.n_entries = static_cast<std::uint32_t>(image.palette.size());
    for (std::size_t i = 0; i < image.palette.size(); ++i) {
        palette.entries[i] = {image.palette[i].red, image.palette[i].green, image.palette[i].blue,
                              0};
    }
    // Each step runs only while result is 0, so the first error is the one kept and a missing
    // context is never passed on.
    int result = context ? 0 : SPNG_EMEM;
    if (result == 0) result = spng_set_png_file(context.get(), file);
    if (result == 0) result = spng_set_ihdr(context.get(), &header);
    if (result == 0) result = spng_set_plte(context.get(), &palette);
    if (result == 0) {
        // SPNG_FMT_PNG takes the pixels in the header's own format, here one palette index a byte:
        // a 320 by 200 picture needs 64000 bytes. SPNG_ENCODE_FINALIZE also writes the closing
        // chunk.
        result = spng_encode_image(context.get(), image.pixels.data(), image.pixels.size(),
                                   SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    }
    // The context still refers to the stream, so it goes before the stream is closed.
    context.reset();
    const bool stream_failed = std::ferror(file) != 0;
    const int saved_errno = errno;
    // Buffered bytes may reach the disk only now, so a full disk can first show up here. The
    // stream's error flag had to be read earlier, as the FILE is gone afterwards.
    const bool close_failed = std::fclose(file) != 0;
    if (result != 0 || stream_failed || close_failed) {
        partial->discard();
        const int reason = close_failed ? errno : saved_errno;
        fail(path, result != 0 && !stream_failed && !close_failed ? spng_strerror(result)
                                                                  : std::strerror(reason));
    }
    try {
        // The descriptor was released and closed above, so this only renames the file into place.
        partial->complete();
    } catch (const NewFileError& error) {
        throw PngError(error.what());
    }
}

// A new file made where the arguments say, the picture in it.
template <typename... Where>
void write_new(const IndexedImage& image, const Where&... where) {
    // An optional lets construction alone sit inside the try block, as a NewFile can be neither
    // copied nor moved. If write_into throws, leaving this scope removes the temporary file.
    std::optional<NewFile> partial;
    try {
        partial.emplace(where...);
    } catch (const NewFileError& error) {
        throw PngError(error.what());
    }
    write_into(partial, image);
}

}  // namespace

// Opens the destination's folder for this one file; the arguments pick the NewFile constructor
// taking a path.
void write_png(const std::filesystem::path& path, const IndexedImage& image, Replacing replacing) {
    write_new(image, path, replacing);
}

void write_png(const Folder& folder, const std::string& name, const IndexedImage& image,
               Replacing replacing) {
    write_new(image, folder, name, replacing);
}

IndexedImage read_png(const std::filesystem::path& path) {
    // Declared before the context, so it is destroyed after it and the context never outlives its
    // stream.
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "rb"));
    if (!file) throw PngError("cannot read " + path.string() + ": " + std::strerror(errno));
    Context context(spng_ctx_new(0));
    spng_ihdr header{};
    spng_plte palette{};
    std::size_t size = 0;
    int result = spng_set_png_file(context.get(), file.get());
    if (result == 0) result = spng_get_ihdr(context.get(), &header);
    // Other colour types hold no palette indices, so they are refused before any pixels are
    // decoded.
    if (result == 0 && header.color_type != SPNG_COLOR_TYPE_INDEXED) {
        throw PngError("cannot read " + path.string() + ": not an indexed-colour picture");
    }
    if (result == 0) result = spng_get_plte(context.get(), &palette);
    // SPNG_FMT_RAW keeps the samples as the file stores them, so at bit depth 8 each byte is one
    // index.
    if (result == 0) result = spng_decoded_image_size(context.get(), SPNG_FMT_RAW, &size);
    IndexedImage image;
    // After an earlier failure size is still 0, so nothing is allocated and the check below
    // reports the error.
    image.pixels.resize(size);
    if (result == 0)
        result = spng_decode_image(context.get(), image.pixels.data(), size, SPNG_FMT_RAW, 0);
    if (result != 0) throw PngError("cannot read " + path.string() + ": " + spng_strerror(result));
    image.width = static_cast<int>(header.width);
    image.height = static_cast<int>(header.height);
    for (std::uint32_t i = 0; i < palette.n_entries; ++i) {
        image.palette.push_back(
            {palette.entries[i].red, palette.entries[i].green, palette.entries[i].blue});
    }
    return image;
}

}  // namespace zorblane
