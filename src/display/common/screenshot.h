// SPDX-License-Identifier: GPL-2.0-or-later
// The screenshot key: the current screen as an indexed PNG in the current directory, under the
// first name zorblane-0001.png, zorblane-0002.png, ... that nothing holds (a dangling link
// included, which is never written through), and how often the key may take one.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

#include "screen/screen_view.h"

namespace zorblane {

// The file written, or nothing when it could not be.
std::optional<std::filesystem::path> save_screenshot(const ScreenView& screen,
                                                     const std::filesystem::path& folder = ".");

// How many screenshots the key may take at once, and how soon it may take one more after those:
// a few presses in quick succession (two keys that both take one, a double press to catch a
// passing picture) all count, while a key held down (a terminal sends its repeats as presses) or
// a paste of the key's sequence a thousand times over makes three files and then two a second,
// not a file for every copy.
inline constexpr int screenshot_burst = 3;
inline constexpr std::chrono::milliseconds screenshot_interval{500};

// Whether a screenshot key takes a screenshot: up to screenshot_burst at once, one more for each
// screenshot_interval since.
class ScreenshotPace {
  public:
    using Clock = std::chrono::steady_clock;
    // True, and counted as taken, when one is still allowed at now.
    bool allows(Clock::time_point now);

  private:
    std::optional<Clock::time_point> counted_until_;  // allowance earned up to this moment
    long allowed_ = screenshot_burst;
};

}  // namespace zorblane
