/*
 * Draws standalone SVG pictures of states and counties as strings, in the coordinates in which the
 * rings are stored; nothing is projected here. The overloads that take a MapShapes do the drawing,
 * and those without one fetch the current edition's shapes through with_current and forward to
 * them, so a topology that fails to load comes back as the error of the Result. Apart from the
 * locator, the pictures are framed by the bounds of one area plus a margin, and strokes and pins
 * are scaled from the ratio of frame to picture size. Later elements paint over earlier ones, so
 * the order of the appends is the layering.
 */
#include "qv/guides/geo/maps.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "../draw.hpp"
#include "qv/guides/cover/art.hpp"
#include "qv/guides/geo/svg.hpp"

namespace qv::guides {
namespace {

// The extent of an area's rings (coordinates that are not numbers skipped).
struct Bounds {
    double xmin, xmax, ymin, ymax;
    explicit Bounds(const Rings& rings) {
        ShapeBounds b = ring_bounds(rings);
        xmin = b.x0;
        xmax = b.x1;
        ymin = b.y0;
        ymax = b.y1;
    }

    // False when no point was taken on either axis: there is nothing to frame.
    bool found() const { return xmin <= xmax && ymin <= ymax; }
};

// Leaves the tag open: the caller must append the viewBox, the size and the closing bracket.
void open_svg(std::string& out) {
    out += "<svg xmlns=\"";
    out += kSvgNs;
    out += '"';
}

// Runs draw before returning, so the lambdas passed in may capture their arguments by reference.
// The first star unwraps the Result, the second the pointer to the shared shapes; on an error draw
// is not called.
template <class F>
auto with_current(F&& draw) -> Result<std::string> {
    auto shapes = current_topology();
    if (!shapes) return std::unexpected(shapes.error());
    return draw(**shapes);
}

}  // namespace

// A valid but blank picture for focus_map_svg and score_focus_svg when there is no state to frame.
// county_mini_map_svg and focus_overlay_svg return an empty string instead.
std::string placeholder_svg() {
    std::string out;
    open_svg(out);
    out += " viewBox=\"0 0 10 1\" width=\"10\" height=\"1\"/>";
    return out;
}

// The frame is the fixed 975 by 610 canvas and not the bounds of the shapes, so the states must
// already lie in that space. An unknown state_id still gives the map, only without a highlight.
std::string us_locator_svg(const MapShapes& shapes, std::string_view state_id, double width) {
    // Keeps the canvas ratio: a width of 487.5 gives a height of 305.
    double height = width * 610 / 975;
    std::string out;
    open_svg(out);
    out += " viewBox=\"0 0 975 610\" width=\"" + shortest(width) + "\" height=\"" + shortest(height) + "\">";
    // The empty prefix matches all states; sorting by id keeps the output independent of the map's
    // own iteration order.
    for (const auto* entry : sorted_shapes_with_prefix(shapes.states, "")) {
        // Left out here and drawn after the loop, so that the strokes of its neighbours do not
        // cover its outline.
        if (entry->first == state_id) continue;
        out += "<path d=\"" + rings_path_data(entry->second) +
               "\" fill=\"#e2d9c6\" stroke=\"#4a5a4e\" stroke-opacity=\"0.55\" stroke-width=\"0.9\"/>";
    }
    if (auto picked = shapes.states.find(std::string(state_id)); picked != shapes.states.end()) {
        std::string d = rings_path_data(picked->second);
        out += "<path d=\"" + d + "\" fill=\"#9aa98a\"/>";
        draw::state_outline(out, d, 2.6);
    }
    out += "</svg>";
    return out;
}

Result<std::string> us_locator_svg(std::string_view state_id, double width) {
    return with_current([&](const MapShapes& s) { return us_locator_svg(s, state_id, width); });
}

// Gives an empty string for an unknown county. The fill is written as given, so it must already be
// an SVG paint value such as #9aa98a.
std::string county_mini_map_svg(const MapShapes& shapes, std::string_view county_id, double size,
                                std::string_view fill) {
    auto county = shapes.counties.find(std::string(county_id));
    if (county == shapes.counties.end()) return {};
    Bounds b(county->second);
    // A county without a single point has nothing to frame: no picture.
    if (!b.found()) return {};
    // The longer extent sets a square frame with 6% of that extent to spare at either end: a
    // county 10 by 6 gets a side of 11.2.
    double side = std::max(b.xmax - b.xmin, b.ymax - b.ymin) * 1.12;
    // Centre less half the side: x from 100 to 110 with a side of 11.2 starts the frame at 99.4.
    double vx = (b.xmax + b.xmin) * 0.5 - 0.5 * side;
    double vy = (b.ymax + b.ymin) * 0.5 - 0.5 * side;
    // side / size is canvas units per pixel, so the stroke comes out 0.9 pixels wide whatever the
    // county's extent. A side of 11.2 at size 56 gives 0.18.
    double sw = side / size * 0.9;
    std::string out;
    open_svg(out);
    out += " viewBox=\"";
    append_fixed(out, vx, 2);
    out += ' ';
    append_fixed(out, vy, 2);
    out += ' ';
    append_fixed(out, side, 2);
    out += ' ';
    append_fixed(out, side, 2);
    out += "\" width=\"" + shortest(size) + "\" height=\"" + shortest(size) + "\"><path d=\"" +
           rings_path_data(county->second) + "\" fill=\"";
    out += fill;
    out += "\" stroke=\"#1d2a22\" stroke-width=\"";
    append_fixed(out, sw, 3);
    out += "\" stroke-linejoin=\"round\"/></svg>";
    return out;
}

Result<std::string> county_mini_map_svg(std::string_view county_id, double size, std::string_view fill) {
    return with_current([&](const MapShapes& s) { return county_mini_map_svg(s, county_id, size, fill); });
}

// Layers, from the bottom: the state's tint, its counties with the focused one filled, the state
// outline, the pin. An unknown county_id leaves out the highlight and the pin but still gives the
// map.
std::string focus_map_svg(const MapShapes& shapes, std::string_view state_id, std::string_view county_id,
                          double width) {
    if (state_id.empty()) return placeholder_svg();
    auto state = shapes.states.find(std::string(state_id));
    if (state == shapes.states.end() || state->second.empty()) return placeholder_svg();
    Bounds b(state->second);
    // A state whose rings hold no point has no frame either.
    if (!b.found()) return placeholder_svg();

    double w = b.xmax - b.xmin;
    double h = b.ymax - b.ymin;
    // 5% of the longer extent on all sides: a state 200 by 100 gets a pad of 10 and a frame of 220
    // by 120, which at width 440 makes the height 240 and k 0.5.
    double pad = 0.05 * std::max(w, h);
    double x0 = b.xmin - pad;
    double y0 = b.ymin - pad;
    double vw = w + 2 * pad;
    double vh = h + 2 * pad;
    double height = vh * width / vw;
    // Canvas units per pixel. A measure in pixels times k keeps its size on screen for small and
    // large states alike.
    double k = vw / width;

    std::string out;
    draw::open_framed_svg(out, x0, y0, vw, vh, 1, width, height);

    std::string d = rings_path_data(state->second);
    out += "<path d=\"" + d + "\" fill=\"#9aa98a\" fill-opacity=\"0.45\"/>";
    std::string line = fixed(0.5 * k, 2);
    // Counties belong to a state by id alone: a county's id must start with the state's id to be
    // drawn here.
    for (const auto* county : sorted_shapes_with_prefix(shapes.counties, state_id)) {
        bool focus = county->first == county_id;
        out += "<path d=\"" + rings_path_data(county->second) + "\" fill=\"" + (focus ? "#d9a441" : "none") +
               "\" fill-opacity=\"" + (focus ? "0.75" : "1") +
               "\" stroke=\"#1d2a22\" stroke-opacity=\"0.35\" stroke-width=\"" + line + "\"/>";
    }
    // Follows the counties, whose thin lines would otherwise run over the state's border.
    draw::state_outline(out, d, 1.7 * k);
    if (auto focus = shapes.counties.find(std::string(county_id)); focus != shapes.counties.end()) {
        if (auto anchor = largest_ring_centroid(focus->second)) out += map_pin_svg(anchor->x, anchor->y, 5.5 * k);
    }
    out += "</svg>";
    return out;
}

// Only the highlighted county and its pin, to lay over a focus_map_svg of the same state and
// width. Padding, stroke and pin size repeat the formulas there, so a change to one function has
// to be made in the other as well.
std::string focus_overlay_svg(const MapShapes& shapes, std::string_view state_id, std::string_view county_id,
                              double width) {
    auto state = shapes.states.find(std::string(state_id));
    auto county = shapes.counties.find(std::string(county_id));
    if (state == shapes.states.end() || county == shapes.counties.end()) return {};
    Bounds b(state->second);
    if (!b.found()) return {};
    // The same frame as focus_map_svg, so the two stack exactly.
    double w = b.xmax - b.xmin;
    double h = b.ymax - b.ymin;
    double pad = 0.05 * std::max(w, h);
    double vw = w + 2 * pad;
    double vh = h + 2 * pad;
    double k = vw / width;
    std::string out;
    draw::open_framed_svg(out, b.xmin - pad, b.ymin - pad, vw, vh, 1, width, vh * width / vw);
    out += "<path d=\"" + rings_path_data(county->second) +
           "\" fill=\"#d9a441\" fill-opacity=\"0.75\" stroke=\"#1d2a22\" stroke-opacity=\"0.35\" stroke-width=\"" +
           fixed(0.5 * k, 2) + "\"/>";
    if (auto anchor = largest_ring_centroid(county->second)) out += map_pin_svg(anchor->x, anchor->y, 5.5 * k);
    out += "</svg>";
    return out;
}

Result<std::string> focus_overlay_svg(std::string_view state_id, std::string_view county_id, double width) {
    return with_current([&](const MapShapes& s) { return focus_overlay_svg(s, state_id, county_id, width); });
}

Result<std::string> focus_map_svg(std::string_view state_id, std::string_view county_id, double width) {
    return with_current([&](const MapShapes& s) { return focus_map_svg(s, state_id, county_id, width); });
}

// Asks colour once for each county drawn, in id order, and puts its answer straight into the fill
// attribute. The focused county is optional; one that is not found is passed over.
std::string score_focus_svg(const MapShapes& shapes, std::string_view state_id, const ColourFn& colour,
                            std::optional<std::string_view> focus_county, double width) {
    if (state_id.empty()) return placeholder_svg();
    auto state = shapes.states.find(std::string(state_id));
    if (state == shapes.states.end() || state->second.empty()) return placeholder_svg();
    Bounds b(state->second);
    if (!b.found()) return placeholder_svg();

    double dx = b.xmax - b.xmin;
    double dy = b.ymax - b.ymin;
    double m = 0.03 * std::max(dx, dy);
    double x0 = b.xmin - m;
    double y0 = b.ymin - m;
    double vw = dx + 2 * m;
    double vh = dy + 2 * m;
    double height = vh * width / vw;
    // Half a pixel in canvas units, so 3.6 * s is a line of 1.8 pixels. The lower limit takes over
    // in small frames: vw 50 at width 1000 would give 0.025, and line widths written with two
    // decimals would shrink towards 0.00.
    double s = std::max(0.5 * vw / width, 0.05);

    std::string out;
    draw::open_framed_svg(out, x0, y0, vw, vh, 1, width, height);

    std::string county_line = fixed(0.9 * s, 2);
    for (const auto* county : sorted_shapes_with_prefix(shapes.counties, state_id)) {
        out += "<path d=\"" + rings_path_data(county->second) + "\" fill=\"" + colour(county->first) +
               "\" fill-opacity=\"0.88\" stroke=\"#1d2a22\" stroke-opacity=\"0.35\" stroke-width=\"" + county_line +
               "\" stroke-linejoin=\"round\"/>";
    }
    draw::state_outline(out, rings_path_data(state->second), 3.6 * s);

    if (focus_county && !shapes.counties.empty()) {
        if (auto focus = shapes.counties.find(std::string(*focus_county)); focus != shapes.counties.end()) {
            std::string d = rings_path_data(focus->second);
            out += "<path d=\"" + d + "\" fill=\"none\" stroke=\"#fbf8f1\" stroke-width=\"" + fixed(6 * s, 2) +
                   "\" stroke-linejoin=\"round\"/><path d=\"" + d + "\" fill=\"none\" stroke=\"#1d2a22\" stroke-width=\"" +
                   fixed(2.8 * s, 2) + "\" stroke-linejoin=\"round\"/>";
            if (auto anchor = largest_ring_centroid(focus->second)) out += map_pin_svg(anchor->x, anchor->y, 16 * s);
        }
    }
    out += "</svg>";
    return out;
}

Result<std::string> score_focus_svg(std::string_view state_id, const ColourFn& colour,
                                    std::optional<std::string_view> focus_county, double width) {
    return with_current([&](const MapShapes& s) { return score_focus_svg(s, state_id, colour, focus_county, width); });
}

}  // namespace qv::guides
