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

// A base corner on the ellipse of radii 75 and 20 round (150, 150), at the given phase. The phase
// (angle + 0, 2 or 4 radians) is passed in extended precision, unrounded.
Point base_corner(Extended phase) {
    return {to_single(std::cos(phase) * 75.0L + 150.0L),
            to_single(std::sin(phase) * 20.0L + 150.0L)};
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
    FrameGeometry geometry;
    geometry.base0 = base_corner(t);
    geometry.base1 = base_corner(t + 2.0L);
    geometry.base2 = base_corner(t + 4.0L);
    geometry.orbit = {to_single(std::cos(t) * 70.0L), to_single(std::sin(t) * 20.0L)};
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
