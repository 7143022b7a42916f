// SPDX-License-Identifier: GPL-2.0-or-later
// The screenshot key's file: the screen as an indexed PNG under the first zorblane-NNNN.png
// name that nothing holds in the folder, made through the folder's descriptor.
#include "display/common/screenshot.h"

#include <algorithm>
#include <cstdio>

#include "display/common/folder.h"
#include "display/common/png_file.h"
#include "screen/indexed_image.h"

namespace zorblane {

std::optional<std::filesystem::path> save_screenshot(const ScreenView& screen,
                                                     const std::filesystem::path& folder_path) {
    try {
        const Folder folder = Folder::open(folder_path);
        const IndexedImage image = image_of(screen);
        for (int number = 1; number < 10000; ++number) {
            char name[32];
            std::snprintf(name, sizeof name, "zorblane-%04d.png", number);
            if (folder.holds(name)) continue;
            write_png(folder, name, image, Replacing::refused);
            return folder_path / name;
        }
    } catch (const FolderError&) {
    } catch (const PngError&) {
    }
    return std::nullopt;
}

bool ScreenshotPace::allows(Clock::time_point now) {
    if (!counted_until_) counted_until_ = now;
    const long earned = static_cast<long>((now - *counted_until_) / screenshot_interval);
    if (earned > 0) {
        allowed_ = std::min<long>(screenshot_burst, allowed_ + earned);
        *counted_until_ += earned * screenshot_interval;
    }
    if (allowed_ == 0) return false;
    --allowed_;
    return true;
}

}  // namespace zorblane
