// SPDX-License-Identifier: GPL-2.0-or-later
// The demo run the same way natively and in WebAssembly, so that the two builds' screens can be
// compared present by present: a digit, a number of frames, then Escape.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "screen/screen_view.h"

namespace zorblane::testing {

// Runs the whole demo: the digit at the prompt, `frames` animation frames, Escape, the farewell.
// Every screen presented is handed to the visitor, numbered from 1.
void run_traced(char digit, int frames,
                const std::function<void(int present, const ScreenView& screen)>& visit);

// FNV-1a over the mode, the text memory or pixels and the colours: equal for equal pictures.
std::uint64_t picture_hash(const ScreenView& screen);

// The picture as one line of text: mode, sizes, text memory or pixels and colours, in hexadecimal.
std::string serialized(const ScreenView& screen);

}  // namespace zorblane::testing
