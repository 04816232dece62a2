/*
 * Draws two views of a county: a detail map with its surroundings, and a zoom picture beside a
 * small map of its state. Shapes stay in map units; the detail map sets its viewBox in those units
 * and the zoom picture uses group transforms, so stroke widths and dot sizes are converted to keep
 * their displayed size. Towns are projected into the same units before they are tested and drawn.
 * Each view has a version that takes the shapes and one that fetches the calling thread's shapes
 * first.
 */
#include "qv/guides/geo/detail.hpp"

#include <algorithm>
#include <cmath>

#include "../draw.hpp"
#include "qv/guides/cover/art.hpp"
#include "qv/guides/geo/projection.hpp"
#include "qv/guides/geo/svg.hpp"

namespace qv::guides {
namespace {


// 0 up to 100 people, one step per tenfold, 4 from a million on.
double town_steps(double population) {
    // Raising the population to at least 1 keeps zero and negative values away from the logarithm.
    // 10,000 people give 4 - 2 = 2 steps.
    return std::min(4.0, std::max(0.0, std::log10(std::max(population, 1.0)) - 2));
}

}  // namespace

// Fits a view around the county, then paints neighbours, state outline, the county and the towns
// in that order. An unknown county or one without extent gives an empty result.
std::optional<CountyDetailMap> county_detail(const MapShapes& shapes, std::string_view county_id,
                                             const ColourFn& fill, const std::vector<MapTown>& towns,
                                             double width) {
    auto county = shapes.counties.find(std::string(county_id));
    if (county == shapes.counties.end() || county->second.empty()) return std::nullopt;
    ShapeBounds b = ring_bounds(county->second);
    // Also rejects the inverted bounds of rings that hold no points.
    if (!(b.x0 < b.x1 && b.y0 < b.y1)) return std::nullopt;

    double w = b.x1 - b.x0;
    double h = b.y1 - b.y0;
    // The margin is taken from the longer side and used on both axes, so a narrow county still
    // shows its surroundings.
    double pad = 0.22 * std::max(w, h);
    double vw = w + 2 * pad;
    double vh = h + 2 * pad;
    double cx = (b.x0 + b.x1) / 2;
    double cy = (b.y0 + b.y1) / 2;
    // Limits the view to 1.6 to 1 either way by growing the short side. A county of 100 by 20 gets
    // a margin of 22 and a view of 144 by 64, whose height is then raised to 90.
    if (vw / vh > 1.6) {
        vh = vw / 1.6;
    } else if (vh / vw > 1.6) {
        vw = vh / 1.6;
    }
    // Measured from the centre, so the extra space is shared equally on both sides.
    double x0 = cx - vw / 2;
    double y0 = cy - vh / 2;
    double height = vh * width / vw;
    // Map units per output pixel. A view 144 wide shown at 720 pixels gives 0.2, so a line of 0.6
    // pixels is written as 0.12.
    double k = vw / width;

    CountyDetailMap result;
    std::string& out = result.svg;
    draw::open_framed_svg(out, x0, y0, vw, vh, 2, width, height);
    out += "<rect x=\"";
    append_fixed(out, x0, 2);
    out += "\" y=\"";
    append_fixed(out, y0, 2);
    out += "\" width=\"";
    append_fixed(out, vw, 2);
    out += "\" height=\"";
    append_fixed(out, vh, 2);
    out += "\" fill=\"#e2d9c6\"/>";

    std::string line = fixed(0.6 * k, 3);
    for (const auto* other : sorted_shapes_with_prefix(shapes.counties, "")) {
        // The county itself is drawn later, above the state outline.
        if (other->first == county_id) continue;
        ShapeBounds ob = ring_bounds(other->second);
        // A county without points has inverted bounds and misses every view.
        if (ob.x1 < x0 || ob.y1 < y0 || ob.x0 > x0 + vw || ob.y0 > y0 + vh || ob.x0 > ob.x1 || ob.y0 > ob.y1) continue;
        out += "<path d=\"" + rings_path_data(other->second) + "\" fill=\"" + fill(other->first) +
               "\" fill-opacity=\"0.45\" stroke=\"#1d2a22\" stroke-opacity=\"0.3\" stroke-width=\"" + line + "\"/>";
    }

    double n = 1.6 * k;
    for (const auto* state : sorted_shapes_with_prefix(shapes.states, "")) {
        // County ids begin with their state's id, so this selects the state that contains the
        // county.
        if (!county_id.starts_with(state->first)) continue;
        draw::state_outline(out, rings_path_data(state->second), n);
    }

    std::string d = rings_path_data(county->second);
    // The path is stroked twice: 4.5 pixels pale, then 2 pixels dark on top, which leaves 1.25
    // pixels of pale edge on each side.
    out += "<path d=\"" + d + "\" fill=\"" + fill(county->first) + "\" stroke=\"#fbf8f1\" stroke-width=\"";
    append_fixed(out, 4.5 * k, 3);
    out += "\" stroke-linejoin=\"round\"/><path d=\"" + d + "\" fill=\"none\" stroke=\"#1d2a22\" stroke-width=\"";
    append_fixed(out, 2 * k, 3);
    out += "\" stroke-linejoin=\"round\"/>";

    std::string ring = fixed(1.2 * k, 3);
    for (const MapTown& town : towns) {
        Point p = project_point(town.lng, town.lat);
        // A town without a usable position has no place on the map.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        // Tests the view and not the county, so towns in the surroundings are shown too.
        if (p.x < x0 || p.x > x0 + vw || p.y < y0 || p.y > y0 + vh) continue;
        out += "<circle cx=\"";
        append_fixed(out, p.x, 2);
        out += "\" cy=\"";
        append_fixed(out, p.y, 2);
        out += "\" r=\"";
        // The radius runs from 2.2 pixels to 6.6 for a million people or more.
        append_fixed(out, (town_steps(town.population) * 1.1 + 2.2) * k, 3);
        out += "\" fill=\"#1d2a22\" stroke=\"#fbf8f1\" stroke-width=\"" + ring + "\"/>";
        // Stores the position as fractions of the view, measured from the top left. Skipped towns
        // are missing here, so indexes need not match those of the input list.
        result.towns.push_back({town.name, town.population, (p.x - x0) / vw, (p.y - y0) / vh});
    }
    out += "</svg>";
    result.aspect = vh / vw;
    return result;
}

Result<std::optional<CountyDetailMap>> county_detail(std::string_view county_id, const ColourFn& fill,
                                                     const std::vector<MapTown>& towns, double width) {
    return draw::with_current<CountyDetailMap>(
        [&](const MapShapes& s) { return county_detail(s, county_id, fill, towns, width); });
}

// Puts the state at the lower left and the enlarged county at the right, joined by dashed lines.
// An unknown id or a shape without extent gives an empty result, which also keeps the scale
// divisions below from dividing by zero.
std::optional<std::string> cover_zoom_svg(const MapShapes& shapes, std::string_view state_id,
                                          std::string_view county_id, const ColourFn& colour,
                                          const std::vector<MapTown>& towns, double W, double H) {
    auto state = shapes.states.find(std::string(state_id));
    auto county = shapes.counties.find(std::string(county_id));
    if (state == shapes.states.end() || county == shapes.counties.end() || county->second.empty()) {
        return std::nullopt;
    }
    ShapeBounds sb = ring_bounds(state->second);
    ShapeBounds cb = ring_bounds(county->second);
    if (!(cb.x1 > cb.x0 && cb.y1 > cb.y0)) return std::nullopt;
    // A state without extent cannot be scaled into the inset.
    if (!(sb.x1 > sb.x0 && sb.y1 > sb.y0)) return std::nullopt;

    double sdx = sb.x1 - sb.x0;
    double sdy = sb.y1 - sb.y0;
    double cdx = cb.x1 - cb.x0;
    double cdy = cb.y1 - cb.y0;
    // The state may use 34 percent of the width and 64 percent of the height. On a 400 by 300
    // canvas a state of 200 by 100 gets min(0.68, 1.92) = 0.68.
    double k1 = std::min(0.34 * W / sdx, 0.64 * H / sdy);
    double ox1 = 0;
    // Centres the state in a band that starts at 34 percent of the height: (192 - 68) / 2 + 102 =
    // 164 in that example.
    double oy1 = (0.64 * H - sdy * k1) * 0.5 + 0.34 * H;
    // The 24 leaves at least 12 units on each side of the county, and the dashed frame takes 6 of
    // them.
    double k2 = std::min((0.58 * W - 24) / cdx, (H - 24) / cdy);
    double ox2 = (0.58 * W - cdx * k2) * 0.5 + 0.42 * W;
    double oy2 = (H - cdy * k2) * 0.5;
    double fx = ox2 - 6;
    double fy = oy2 - 6;
    double fw = cdx * k2 + 12;
    double fh = cdy * k2 + 12;
    // The county's right edge inside the small state map, where both connecting lines start.
    double ax = (cb.x1 - sb.x0) * k1 + ox1;
    double ay1 = (cb.y0 - sb.y0) * k1 + oy1;
    double ay2 = (cb.y1 - sb.y0) * k1 + oy1;

    std::string out = "<svg xmlns=\"";
    out += kSvgNs;
    out += "\" viewBox=\"0 0 ";
    append_fixed(out, W, 1);
    out += ' ';
    append_fixed(out, H, 1);
    out += "\" width=\"";
    append_fixed(out, W, 0);
    out += "\" height=\"";
    append_fixed(out, H, 0);
    out += "\">";

    auto dashed_line = [&](double x1, double y1, double x2, double y2) {
        out += "<line x1=\"";
        append_fixed(out, x1, 1);
        out += "\" y1=\"";
        append_fixed(out, y1, 1);
        out += "\" x2=\"";
        append_fixed(out, x2, 1);
        out += "\" y2=\"";
        append_fixed(out, y2, 1);
        out += "\" stroke=\"#4a5a4e\" stroke-width=\"0.7\" stroke-dasharray=\"2.5 2.5\"/>";
    };
    // Lines and frame are written before the two groups, so the maps paint over them.
    dashed_line(ax, ay1, fx, fy);
    dashed_line(ax, ay2, fx, oy2 + cdy * k2 + 6);
    out += "<rect x=\"";
    append_fixed(out, fx, 1);
    out += "\" y=\"";
    append_fixed(out, fy, 1);
    out += "\" width=\"";
    append_fixed(out, fw, 1);
    out += "\" height=\"";
    append_fixed(out, fh, 1);
    out += "\" fill=\"none\" stroke=\"#4a5a4e\" stroke-width=\"0.7\" stroke-dasharray=\"2.5 2.5\"/>";

    // SVG applies the transforms from right to left: move the shape's corner to the origin, scale,
    // then shift to the place on the canvas.
    auto open_group = [&](double ox, double oy, double k, double nx, double ny) {
        out += "<g transform=\"translate(";
        append_fixed(out, ox, 2);
        out += ' ';
        append_fixed(out, oy, 2);
        out += ") scale(";
        append_fixed(out, k, 5);
        out += ") translate(";
        append_fixed(out, nx, 2);
        out += ' ';
        append_fixed(out, ny, 2);
        out += ")\">";
    };

    // The inset, in canvas units.
    open_group(ox1, oy1, k1, -sb.x0, -sb.y0);
    // The group scales strokes too, so lengths are divided by its scale. At 0.68 a width of 0.3 is
    // written as 0.441.
    std::string inset_line = fixed(0.3 / k1, 3);
    for (const auto* c : sorted_shapes_with_prefix(shapes.counties, state_id)) {
        out += "<path d=\"" + rings_path_data(c->second) + "\" fill=\"" + colour(c->first) +
               "\" fill-opacity=\"0.85\" stroke=\"#1d2a22\" stroke-opacity=\"0.3\" stroke-width=\"" + inset_line +
               "\"/>";
    }
    std::string sd = rings_path_data(state->second);
    draw::state_outline(out, sd, 1.4 / k1);
    out += "<rect x=\"";
    append_fixed(out, cb.x0, 2);
    out += "\" y=\"";
    append_fixed(out, cb.y0, 2);
    out += "\" width=\"";
    append_fixed(out, cdx, 2);
    out += "\" height=\"";
    append_fixed(out, cdy, 2);
    out += "\" fill=\"none\" stroke=\"#1d2a22\" stroke-width=\"";
    append_fixed(out, 0.7 / k1, 3);
    out += "\" stroke-dasharray=\"";
    std::string dash = fixed(2.5 / k1, 2);
    out += dash + ' ' + dash + "\"/>";
    // Both groups use map units, so this path text serves the zoom as well.
    std::string cd = rings_path_data(county->second);
    out += "<path d=\"" + cd + "\" fill=\"none\" stroke=\"#1d2a22\" stroke-width=\"";
    append_fixed(out, 1.2 / k1, 3);
    out += "\"/></g>";

    // The zoom, in canvas units.
    open_group(ox2, oy2, k2, -cb.x0, -cb.y0);
    // A shadow shifted by 3 and 4 canvas units, drawn first so that the county covers most of it.
    out += "<path d=\"" + cd + "\" fill=\"#10140f\" fill-opacity=\"0.14\" transform=\"translate(";
    append_fixed(out, 3 / k2, 3);
    out += ' ';
    append_fixed(out, 4 / k2, 3);
    out += ")\"/><path d=\"" + cd + "\" fill=\"" + colour(county->first) + "\" stroke=\"#fbf8f1\" stroke-width=\"";
    append_fixed(out, 5 / k2, 3);
    out += "\" stroke-linejoin=\"round\"/><path d=\"" + cd + "\" fill=\"none\" stroke=\"#1d2a22\" stroke-width=\"";
    append_fixed(out, 1.6 / k2, 3);
    out += "\" stroke-linejoin=\"round\"/>";
    std::string dot_ring = fixed(1 / k2, 3);
    // Looks only at the first six towns of the list. One that is skipped still uses up its place,
    // so fewer dots may appear.
    for (std::size_t i = 0; i < towns.size() && i < 6; ++i) {
        Point p = project_point(towns[i].lng, towns[i].lat);
        // Tests the county's bounding box, not its outline. NaN positions fail the comparisons and
        // are skipped.
        if (!(cb.x0 <= p.x && p.x <= cb.x1 && cb.y0 <= p.y && p.y <= cb.y1)) continue;
        out += "<circle cx=\"";
        append_fixed(out, p.x, 2);
        out += "\" cy=\"";
        append_fixed(out, p.y, 2);
        out += "\" r=\"";
        append_fixed(out, (0.9 * town_steps(towns[i].population) + 2) / k2, 3);
        out += "\" fill=\"#1d2a22\" stroke=\"#fbf8f1\" stroke-width=\"" + dot_ring + "\"/>";
    }
    out += "</g></svg>";
    return out;
}

Result<std::optional<std::string>> cover_zoom_svg(std::string_view state_id, std::string_view county_id,
                                                  const ColourFn& colour, const std::vector<MapTown>& towns,
                                                  double width, double height) {
    return draw::with_current<std::string>(
        [&](const MapShapes& s) { return cover_zoom_svg(s, state_id, county_id, colour, towns, width, height); });
}

}  // namespace qv::guides
