// SPDX-License-Identifier: GPL-2.0-or-later
// The screenshot key's file: the screen as an indexed PNG under the first zorblane-NNNN.png
// name not yet taken in the folder.
#include "display/common/screenshot.h"

#include <cstdio>

#include "display/common/png_file.h"
#include "screen/indexed_image.h"

namespace zorblane {

std::optional<std::filesystem::path> save_screenshot(const ScreenView& screen,
                                                     const std::filesystem::path& folder) {
    for (int number = 1; number < 10000; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "zorblane-%04d.png", number);
        const std::filesystem::path path = folder / name;
        std::error_code error;
        if (std::filesystem::exists(path, error) || error) continue;
        try {
            write_png(path, image_of(screen), Replacing::refused);
            return path;
        } catch (const PngError&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace zorblane
