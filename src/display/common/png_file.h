// SPDX-License-Identifier: GPL-2.0-or-later
// Indexed-colour PNG files through libspng. A file is written under a temporary name and renamed
// into place, so a failed write never leaves a truncated picture under the real name.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "display/common/new_file.h"
#include "screen/indexed_image.h"

namespace zorblane {

// A picture that could not be written or read; the message names the file and the reason.
class PngError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Never over an existing file unless replacing is allowed.
void write_png(const std::filesystem::path& path, const IndexedImage& image,
               Replacing replacing = Replacing::allowed);
// The same under a name in a folder held open.
void write_png(const Folder& folder, const std::string& name, const IndexedImage& image,
               Replacing replacing);
IndexedImage read_png(const std::filesystem::path& path);

}  // namespace zorblane
