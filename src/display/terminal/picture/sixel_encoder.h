// SPDX-License-Identifier: GPL-2.0-or-later
// Sixels written straight from an indexed picture with few colours, enlarged by repeating
// pixels: one colour register for each colour present, run-length coded rows.
#pragma once

#include <string>
#include <vector>

#include "screen/indexed_image.h"

namespace zorblane {

// Appends the sixel data (DCS ... ST) of the image shown at width x height: target pixel (x, y)
// shows source pixel (x * image.width / width, y * image.height / height), rounded down, so a
// smaller target drops rows and columns (resample first to keep thin lines). Every pixel is
// painted, black ones too, so the image covers whatever was under it. Equal colours share a
// register; registers are numbered from 0, so a terminal with 16 registers shows up to 16
// colours. Nothing is appended for an empty image or target.
//
// bands, when not empty, has one entry for each six target rows: a band whose entry is false is
// skipped, painting nothing, so a terminal that keeps what was under unpainted pixels (xterm)
// keeps its earlier picture there.
void append_scaled_sixels(const IndexedImage& image, int width, int height, std::string& out,
                          const std::vector<bool>& bands = {});

}  // namespace zorblane
