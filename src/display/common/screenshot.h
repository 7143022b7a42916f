// SPDX-License-Identifier: GPL-2.0-or-later
// The screenshot key: the current screen as an indexed PNG in the current directory, under the
// first free name zorblane-0001.png, zorblane-0002.png, ...
#pragma once

#include <filesystem>
#include <optional>

#include "screen/screen_view.h"

namespace zorblane {

// The file written, or nothing when it could not be.
std::optional<std::filesystem::path> save_screenshot(const ScreenView& screen,
                                                     const std::filesystem::path& folder = ".");

}  // namespace zorblane
