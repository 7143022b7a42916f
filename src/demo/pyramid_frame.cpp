// SPDX-License-Identifier: GPL-2.0-or-later
// The pyramid's geometry and its erase-then-draw frame step.
#include "demo/pyramid_frame.h"

#include <cmath>

#include "screen/single.h"

namespace zorblane {
namespace {

constexpr int base_attribute = 1;
constexpr int apex_attribute = 9;
constexpr int credit_row = 14;
constexpr int credit_column = 10;

// A base corner on the ellipse of radii 75 and 20 round (150, 150), at a phase whose cosine and
// sine are given. The phase (angle + 0, 2 or 4 radians) is kept in extended precision, unrounded.
Point base_corner(Extended cosine, Extended sine) {
    return {to_single(cosine * 75.0L + 150.0L), to_single(sine * 20.0L + 150.0L)};
}

struct SineCosine {
    Extended sine, cosine;
};

// sincosl gives the values sinl and cosl give, in one call.
SineCosine sine_cosine(Extended phase) {
    SineCosine result;
    ::sincosl(phase, &result.sine, &result.cosine);
    return result;
}

Point offset(Point corner, Point orbit) {
    return {to_single(Extended{corner.x} + orbit.x), to_single(Extended{corner.y} + orbit.y)};
}

// The six edges in drawing order, as corners of a frame: 0, 1 and 2 the base corners, 3 the apex.
struct EdgeCorners {
    std::size_t from, to;
    int attribute;
};
constexpr std::array<EdgeCorners, 6> edge_corners = {{
    {0, 1, base_attribute},
    {2, 1, base_attribute},
    {0, 2, base_attribute},
    {3, 0, apex_attribute},
    {3, 1, apex_attribute},
    {3, 2, apex_attribute},
}};

std::array<Point, 4> corners_of(const FrameGeometry& geometry) {
    const FramePoints p = frame_points(geometry);
    return {p.base0, p.base1, p.base2, p.apex};
}

enum class Stroke { erase, draw };

// Each corner is rounded to whole pixels once, not once for every edge that meets it.
void draw_edges(VgaAdapter& adapter, const FrameGeometry& geometry, Stroke stroke) {
    std::array<PixelPoint, 4> pixels;
    const std::array<Point, 4> corners = corners_of(geometry);
    for (std::size_t i = 0; i < corners.size(); ++i)
        pixels[i] = VgaAdapter::pixel_point(corners[i].x, corners[i].y);
    for (const EdgeCorners& edge : edge_corners) {
        const int attribute = stroke == Stroke::erase ? 0 : edge.attribute;
        adapter.draw_line(pixels[edge.from], pixels[edge.to], attribute);
    }
}

}  // namespace

FrameGeometry frame_geometry_plain(float angle) {
    const Extended t = angle;
    const SineCosine phase0 = sine_cosine(t), phase2 = sine_cosine(t + 2.0L),
                     phase4 = sine_cosine(t + 4.0L);
    FrameGeometry geometry;
    geometry.base0 = base_corner(phase0.cosine, phase0.sine);
    geometry.base1 = base_corner(phase2.cosine, phase2.sine);
    geometry.base2 = base_corner(phase4.cosine, phase4.sine);
    geometry.orbit = {to_single(phase0.cosine * 70.0L), to_single(phase0.sine * 20.0L)};
    return geometry;
}

// Error bound of the double values: glibc's sincos is within one ulp (2.3e-16 for results up to
// 1); each rotated phase adds two products, a sum and the constants' rounding, under 1e-15 in
// all; scaling by 75 and adding 150 makes that under 1e-13 with the two roundings of its own. The
// rule's values (sincosl, 64-bit arithmetic) are within 1e-16 of the true ones. frame_value_error
// is ten times the sum.
FrameValues frame_values_in_double(float angle) {
    // cos and sin of 2 and 4 radians, to the nearest double.
    constexpr double cos_2 = -0.41614683654714238700, sin_2 = 0.90929742682568169540;
    constexpr double cos_4 = -0.65364362086361191464, sin_4 = -0.75680249530792825137;
    double sin_0, cos_0;
    ::sincos(static_cast<double>(angle), &sin_0, &cos_0);
    const double cos_phase_2 = cos_0 * cos_2 - sin_0 * sin_2,
                 sin_phase_2 = sin_0 * cos_2 + cos_0 * sin_2;
    const double cos_phase_4 = cos_0 * cos_4 - sin_0 * sin_4,
                 sin_phase_4 = sin_0 * cos_4 + cos_0 * sin_4;
    return {cos_0 * 75 + 150,
            sin_0 * 20 + 150,
            cos_phase_2 * 75 + 150,
            sin_phase_2 * 20 + 150,
            cos_phase_4 * 75 + 150,
            sin_phase_4 * 20 + 150,
            cos_0 * 70,
            sin_0 * 20};
}

std::optional<FrameGeometry> frame_geometry_in_double(float angle) {
    const FrameValues values = frame_values_in_double(angle);
    float singles[8];
    bool certain = true;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Rounding is monotonic: when both ends of the interval round alike, all of it does.
        singles[i] = static_cast<float>(values[i] - frame_value_error);
        certain &= singles[i] == static_cast<float>(values[i] + frame_value_error);
    }
    if (!certain) return std::nullopt;
    return FrameGeometry{{singles[0], singles[1]},
                         {singles[2], singles[3]},
                         {singles[4], singles[5]},
                         {singles[6], singles[7]}};
}

FrameGeometry frame_geometry(float angle) {
    if (const std::optional<FrameGeometry> geometry = frame_geometry_in_double(angle))
        return *geometry;
    return frame_geometry_plain(angle);
}

FramePoints frame_points(const FrameGeometry& geometry) {
    return {offset(geometry.base0, geometry.orbit), offset(geometry.base1, geometry.orbit),
            offset(geometry.base2, geometry.orbit), offset({150.0f, 50.0f}, geometry.orbit)};
}

std::array<Edge, 6> frame_edges(const FrameGeometry& geometry) {
    const std::array<Point, 4> corners = corners_of(geometry);
    std::array<Edge, 6> edges;
    for (std::size_t i = 0; i < edges.size(); ++i)
        edges[i] = {corners[edge_corners[i].from], corners[edge_corners[i].to],
                    edge_corners[i].attribute};
    return edges;
}

void frame_step(VgaAdapter& adapter, PyramidState& state, float angle) {
    const FrameGeometry current = frame_geometry(angle);
    // Erasing with exactly the end points that drew the last frame clears exactly its pixels.
    draw_edges(adapter, state.previous, Stroke::erase);
    adapter.locate(credit_row, credit_column);
    adapter.print_line(credit_text);
    draw_edges(adapter, current, Stroke::draw);
    state.previous = current;
}

}  // namespace zorblane
