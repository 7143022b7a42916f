// SPDX-License-Identifier: GPL-2.0-or-later
// The frame step: works out the pyramid's corners for an angle, erases the last frame's edges,
// writes the credit line and draws the new edges.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "screen/vga_adapter.h"

namespace zorblane {

struct Point {
    float x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// The eight singles that fix one frame: three base corners before the orbit offset, and the
// offset added to every corner, the apex included.
struct FrameGeometry {
    Point base0, base1, base2, orbit;
    friend bool operator==(const FrameGeometry&, const FrameGeometry&) = default;
};

inline constexpr std::string_view credit_text = "DRUVO/BRELKOWN SOFTWARE";

// The state the frame step keeps between frames: the corners it drew last.
struct PyramidState {
    FrameGeometry previous;
};

// The frame for an angle by its rule: sine and cosine of each phase with a 64-bit mantissa, each
// field rounded to single once.
FrameGeometry frame_geometry_plain(float angle);

// The eight values the fields round from, in the order base0.x, base0.y, base1.x, base1.y,
// base2.x, base2.y, orbit.x, orbit.y, in double precision: one sincos of the angle, the phases
// + 2 and + 4 by a fixed rotation of it. Each lies within frame_value_error of the rule's value.
using FrameValues = std::array<double, 8>;
FrameValues frame_values_in_double(float angle);
inline constexpr double frame_value_error = 1e-12;

// The frame from those values when every value within the error of each rounds to the same
// single, so that the rule's value does too; nothing when one could round either way.
std::optional<FrameGeometry> frame_geometry_in_double(float angle);

// The rule's frame: from the double values where they are certain, else by the rule itself.
FrameGeometry frame_geometry(float angle);

// The screen points of a frame, each coordinate rounded to single: base corners 0, 1, 2, apex.
struct FramePoints {
    Point base0, base1, base2, apex;
};
FramePoints frame_points(const FrameGeometry& geometry);

struct Edge {
    Point from, to;
    int attribute;
};
// The six edges in drawing order: the base triangle in attribute 1, then the apex edges in 9.
std::array<Edge, 6> frame_edges(const FrameGeometry& geometry);

void frame_step(VgaAdapter& adapter, PyramidState& state, float angle);

}  // namespace zorblane
