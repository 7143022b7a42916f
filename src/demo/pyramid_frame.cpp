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

enum class Stroke { erase, draw };

void draw_edges(VgaAdapter& adapter, const FrameGeometry& geometry, Stroke stroke) {
    for (const Edge& edge : frame_edges(geometry)) {
        const int attribute = stroke == Stroke::erase ? 0 : edge.attribute;
        adapter.draw_line(edge.from.x, edge.from.y, edge.to.x, edge.to.y, attribute);
    }
}

}  // namespace

FrameGeometry frame_geometry(float angle) {
    const Extended t = angle;
    const SineCosine phase0 = sine_cosine(t), phase2 = sine_cosine(t + 2.0L), phase4 = sine_cosine(t + 4.0L);
    FrameGeometry geometry;
    geometry.base0 = base_corner(phase0.cosine, phase0.sine);
    geometry.base1 = base_corner(phase2.cosine, phase2.sine);
    geometry.base2 = base_corner(phase4.cosine, phase4.sine);
    geometry.orbit = {to_single(phase0.cosine * 70.0L), to_single(phase0.sine * 20.0L)};
    return geometry;
}

FramePoints frame_points(const FrameGeometry& geometry) {
    return {offset(geometry.base0, geometry.orbit), offset(geometry.base1, geometry.orbit),
            offset(geometry.base2, geometry.orbit), offset({150.0f, 50.0f}, geometry.orbit)};
}

std::array<Edge, 6> frame_edges(const FrameGeometry& geometry) {
    const FramePoints p = frame_points(geometry);
    return {{
        {p.base0, p.base1, base_attribute},
        {p.base2, p.base1, base_attribute},
        {p.base0, p.base2, base_attribute},
        {p.apex, p.base0, apex_attribute},
        {p.apex, p.base1, apex_attribute},
        {p.apex, p.base2, apex_attribute},
    }};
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
