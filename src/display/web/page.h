// SPDX-License-Identifier: GPL-2.0-or-later
// The page around the program, as the C++ side reaches it: the canvas, the page's clock, the
// speaker and the buttons, all in web/page.js. Only the WebAssembly build has it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace zorblane::page {

// Shows a picture of width x height pixels, four bytes (red, green, blue, opaque) a pixel.
// frame counts the animation frames presented so far in this run, for the page's test hook.
void show_picture(const std::uint8_t* rgba, int width, int height, int frame);
enum class ScreenKind { text, graphics };
// What a screen reader hears of the screen: the text of a text screen (lines joined by '\n'),
// or, for the graphics screen, a line the page has for it.
void show_screen_text(const std::u32string& text, ScreenKind kind);
void ring_bell();
// Returns to the browser until the next frame is due at this rate (0: as soon as the browser has
// had its turn). A hidden page waits until it is shown again, then starts a new cadence.
void wait_for_frame(int frames_per_second);
void sleep(std::chrono::milliseconds duration);
// Returns to the browser until a key is pressed or the start-again button is used.
void wait_for_input();
// The run has ended (true) or a new one has started (false): the start-again button's state.
void set_run_ended(bool ended);
// A one-line message under the picture, such as a bad parameter.
void show_message(const std::string& message);

}  // namespace zorblane::page
