/*
 * Composes three SVG pictures: a state cover, a county cover and a state's county map with labels.
 * Each has a version that takes the shapes and a thin one that fetches the calling thread's
 * shapes, where a failed fetch is an error and an unknown id is an empty result. Frames are fitted
 * first, then layers are appended from back to front, so the order of the appends is the stacking
 * order. The national inset also depends on the thread's edition.
 */
#include "qv/guides/cover/covers.hpp"

#include <algorithm>
#include <cmath>

#include "../draw.hpp"
#include "qv/guides/geo/projection.hpp"

namespace qv::guides {
namespace {

// ` name="value"` with one decimal.
void attr1(std::string& out, std::string_view name, double value) {
    out += ' ';
    out += name;
    out += "=\"";
    append_fixed(out, value, 1);
    out += '"';
}

// The rest is inserted as raw attributes, so it must be well-formed and already escaped.
void path(std::string& out, const std::string& d, std::string_view rest) {
    out += "<path d=\"";
    out += d;
    out += "\" ";
    out += rest;
    out += "/>";
}

// Inverted bounds of an empty shape change nothing here, so they can serve as the starting value.
ShapeBounds bounds_union(ShapeBounds a, const ShapeBounds& b) {
    a.x0 = std::min(a.x0, b.x0);
    a.y0 = std::min(a.y0, b.y0);
    a.x1 = std::max(a.x1, b.x1);
    a.y1 = std::max(a.y1, b.y1);
    return a;
}

// Radians per degree.
constexpr double kDegree = 0.017453292519943295;

}  // namespace

// Decides which regions the small national map shows. The listed ids are left out in the US
// edition only; other editions show every region. The state cover asks the same question before
// drawing its callout, because a region absent from the inset has no place there to point at.
bool in_national_inset(std::string_view state_id) {
    if (current_edition() != Edition::US) return true;
    for (std::string_view own : {"02", "15", "60", "66", "69", "72", "78"}) {
        if (state_id == own) return false;
    }
    return true;
}

// Returns the frame together with the drawing so that a caller can find a state's position inside
// the inset. If the highlighted id is not among the drawn regions, nothing is highlighted.
NationalInset national_inset_svg(const MapShapes& shapes, std::string_view highlighted, double bw, double bh) {
    std::vector<const AreaMap::value_type*> regions;
    for (const auto* entry : sorted_shapes_with_prefix(shapes.states, "")) {
        if (in_national_inset(entry->first)) regions.push_back(entry);
    }
    constexpr double big = std::numeric_limits<double>::max();
    ShapeBounds all{big, big, -big, -big};
    // The common bounds must be complete before the frame is fitted, as all regions share one
    // scale.
    for (const auto* r : regions) all = bounds_union(all, ring_bounds(r->second));
    NationalInset inset;
    inset.frame = fit_art_frame(all, 0.04, 8, 8, bw, bh);
    std::string& out = inset.svg;
    // The card leaves 6 units around the map box, which starts at 8,8. With bw = 170 the card runs
    // from 2 to 184 and the map box from 8 to 178.
    out += "<rect x=\"2.0\" y=\"2.0\"";
    attr1(out, "width", bw + 12);
    attr1(out, "height", bh + 12);
    out += " fill=\"#FBF8F1\" filter=\"url(#soft)\"/>";
    for (const auto* r : regions) {
        path(out, fitted_rings_path_data(r->second, inset.frame),
             r->first == highlighted ? "fill=\"#C8553D\" stroke=\"#FBF8F1\" stroke-width=\"0.5\""
                                     : "fill=\"#E2D9C6\" stroke=\"#FBF8F1\" stroke-width=\"0.5\"");
    }
    return inset;
}

// Walks ten corners in steps of 36 degrees, switching between the outer radius 10 and the inner
// 4.2, which gives a five-pointed star. Around 100,100 the list starts "100.0,90.0 102.5,96.6".
std::string star_points(double x, double y) {
    std::string out;
    for (int i = 0; i < 10; ++i) {
        double angle = i * 36.0 * kDegree;
        double radius = i % 2 == 0 ? 10 : 4.2;
        if (i > 0) out += ' ';
        append_fixed(out, x + std::sin(angle) * radius, 1);
        out += ',';
        // Cosine is subtracted because SVG's y axis points down, which puts the first tip at the
        // top.
        append_fixed(out, y - std::cos(angle) * radius, 1);
    }
    return out;
}

// Sizes the canvas to the state's proportions, then stacks inset, backing, counties, outline,
// callout and capital. The result carries height over width next to the document.
std::optional<StateCover> state_cover_svg(const MapShapes& shapes, std::string_view state_id, const ScoreFn& score,
                                          const std::optional<Capital>& capital, double width) {
    auto state = shapes.states.find(std::string(state_id));
    if (state == shapes.states.end()) return std::nullopt;
    ShapeBounds b = ring_bounds(state->second);
    // This 3 percent must equal the padding passed to fit_art_frame below, otherwise the box would
    // not have the proportions of the padded shape.
    double dx = (b.x1 - b.x0) * 0.03;
    double dy = (b.y1 - b.y0) * 0.03;
    double padded_w = (b.x1 + dx) - (b.x0 - dx);
    double padded_h = (b.y1 + dy) - (b.y0 - dy);
    // A padded shape of 200 by 100 gives 340 and fills its box exactly. A square one would give
    // 680 and is cut to 492, so the frame then adds empty space left and right.
    double box_h = std::clamp(680 * padded_h / padded_w, 240.0, 492.0);
    ArtFrame frame = fit_art_frame(b, 0.03, 8, 138, 680, box_h);
    // The 138 units above the map hold the inset, and 10 remain below.
    double view_h = box_h + 148;

    std::string body;
    NationalInset inset = national_inset_svg(shapes, state_id, 170, 108);
    body += inset.svg;
    std::string d = fitted_rings_path_data(state->second, frame);
    // A wide stroke in the paper colour under the counties leaves a pale rim around the state.
    path(body, d,
         "fill=\"#FBF8F1\" stroke=\"#FBF8F1\" stroke-width=\"14\" stroke-linejoin=\"round\" filter=\"url(#lift)\"");
    for (const auto* county : state_county_shapes(shapes, state_id)) {
        path(body, fitted_rings_path_data(county->second, frame),
             "fill=\"" + grade_band_colour(score(county->first)) + "\" stroke=\"#FBF8F1\" stroke-width=\"0.8\"");
    }
    // Drawn after the counties, whose pale borders would otherwise cut into the outline.
    path(body, d, "fill=\"none\" stroke=\"#1D2A22\" stroke-width=\"3\" stroke-linejoin=\"round\"");

    if (in_national_inset(state_id)) {
        const ArtFrame& f = inset.frame;
        // The state's bounds as they lie in the small map, widened by 3 units on each side.
        double l1 = (b.x0 - f.xmin) * f.k + f.ox - 3;
        double t1 = (b.y0 - f.ymin) * f.k + f.oy - 3;
        double r1 = (b.x1 - f.xmin) * f.k + f.ox + 3;
        double d1 = (b.y1 - f.ymin) * f.k + f.oy + 3;
        // The same bounds in the large map, widened by 16 and held inside the canvas. The 8 and
        // 138 repeat the offsets given to fit_art_frame, so they must change together. The top
        // limit of 130 keeps the box below the inset card, which ends at 122.
        double l2 = std::max((b.x0 - frame.xmin) * frame.k + 8 - 16, 2.0);
        double t2 = std::max((b.y0 - frame.ymin) * frame.k + 138 - 16, 130.0);
        double r2 = std::min((b.x1 - frame.xmin) * frame.k + 8 + 16, 694.0);
        double d2 = std::min((b.y1 - frame.ymin) * frame.k + 138 + 16, view_h - 2);
        auto rect = [&](double l, double t, double r, double bottom, std::string_view rest) {
            body += "<rect";
            attr1(body, "x", l);
            attr1(body, "y", t);
            attr1(body, "width", r - l);
            attr1(body, "height", bottom - t);
            body += ' ';
            body += rest;
            body += "/>";
        };
        auto line = [&](double x1, double y1, double x2, double y2) {
            body += "<line";
            attr1(body, "x1", x1);
            attr1(body, "y1", y1);
            attr1(body, "x2", x2);
            attr1(body, "y2", y2);
            body += " stroke=\"#1D2A22\" stroke-width=\"1\" stroke-dasharray=\"2 3\"/>";
        };
        rect(l1, t1, r1, d1, "fill=\"none\" stroke=\"#1D2A22\" stroke-width=\"1.2\" stroke-dasharray=\"2 2.5\"");
        rect(l2, t2, r2, d2, "fill=\"none\" stroke=\"#1D2A22\" stroke-width=\"1\" stroke-dasharray=\"3 4\"");
        // The lines join the lower corners of the small box to the upper corners of the large one,
        // since the inset lies above the map.
        line(l1, d1, l2, t2);
        line(r1, d1, r2, t2);
    }

    if (capital) {
        Point at = frame.map(project_point(capital->lng, capital->lat));
        // Six characters give 43.68 + 12 = 55.68 units, so that name sits right of the star while
        // at.x is below 620.32.
        double w = static_cast<double>(draw::char_count(capital->name)) * 13 * 0.56 + 12;
        double plate = at.x + 14 + w < 690 ? at.x + 13 : at.x - 13 - w;
        body += "<rect";
        attr1(body, "x", plate);
        attr1(body, "y", at.y - 11);
        attr1(body, "width", w);
        body += " height=\"22\" rx=\"1.5\" fill=\"#FFFFFF\" fill-opacity=\"0.95\" filter=\"url(#soft)\"/><text";
        attr1(body, "x", plate + 6);
        attr1(body, "y", at.y + 4.6);
        body += ' ';
        body += kLabelFontAttrs;
        // The stroke is painted before the fill, so the pale edge surrounds the star without
        // eating into it.
        body += " font-size=\"13\" fill=\"#1D2A22\">" + xml_escape(capital->name) + "</text><polygon points=\"" +
                star_points(at.x, at.y) +
                "\" fill=\"#1D2A22\" stroke=\"#FBF8F1\" stroke-width=\"2.2\" stroke-linejoin=\"round\" "
                "paint-order=\"stroke\"/>";
    }
    // Scaling the height by the same factor keeps the proportions: with view_h = 488, a width of
    // 348 gives a height of 244.
    return StateCover{art_document(696, view_h, width, width * view_h / 696, body), view_h / 696};
}

Result<std::optional<StateCover>> state_cover_svg(std::string_view state_id, const ScoreFn& score,
                                                  const std::optional<Capital>& capital, double width) {
    return draw::with_current<StateCover>(
        [&](const MapShapes& s) { return state_cover_svg(s, state_id, score, capital, width); });
}

// Shows one county at three scales: its state in the national inset, the county within the state
// on the left, and the county itself in the panel on the right. Nothing is returned unless both
// ids are known.
std::optional<std::string> county_cover_svg(const MapShapes& shapes, std::string_view state_id,
                                            std::string_view county_id, const ScoreFn& score,
                                            const std::vector<Town>& towns, const std::optional<Imagery>& imagery,
                                            double width) {
    auto county = shapes.counties.find(std::string(county_id));
    auto state = shapes.states.find(std::string(state_id));
    if (county == shapes.counties.end() || state == shapes.states.end()) return std::nullopt;
    ShapeBounds cb = ring_bounds(county->second);
    // This panel spans 296,24 to 688,584. Those corners are repeated as literals in the guide
    // lines, the dashed frame and the marker box below, so moving it means changing all of them.
    ArtFrame fc = fit_art_frame(cb, 0.04, 296, 24, 392, 560);
    ArtFrame fs = fit_art_frame(ring_bounds(state->second), 0.02, 8, 230, 270, 220);

    std::string body = national_inset_svg(shapes, state_id, 150, 96).svg;
    // The county's bounds in the state map's frame, where the dashed box and the guide lines
    // start.
    Point p1 = fs.map({cb.x0, cb.y0});
    Point p2 = fs.map({cb.x1, cb.y1});
    body += "<rect";
    attr1(body, "x", p1.x - 3);
    attr1(body, "y", p1.y - 3);
    attr1(body, "width", p2.x - p1.x + 6);
    attr1(body, "height", p2.y - p1.y + 6);
    body += " fill=\"none\" stroke=\"#1D2A22\" stroke-width=\"1\" stroke-dasharray=\"2 3\"/><line";
    attr1(body, "x1", p2.x + 3);
    attr1(body, "y1", p1.y - 3);
    body += " x2=\"296\" y2=\"24\" stroke=\"#1D2A22\" stroke-width=\"1\" stroke-dasharray=\"2 3\"/><line";
    attr1(body, "x1", p2.x + 3);
    attr1(body, "y1", p2.y + 3);
    body += " x2=\"296\" y2=\"584\" stroke=\"#1D2A22\" stroke-width=\"1\" stroke-dasharray=\"2 3\"/>"
            "<rect x=\"296\" y=\"24\" width=\"392\" height=\"560\" fill=\"none\" stroke=\"#1D2A22\" "
            "stroke-width=\"1\" stroke-dasharray=\"3 4\"/>";

    // The filter sits on the group, so it acts on the counties as one image instead of path by
    // path.
    body += "<g filter=\"url(#soft)\">";
    for (const auto* c : state_county_shapes(shapes, state_id)) {
        path(body, fitted_rings_path_data(c->second, fs),
             "fill=\"" + grade_band_colour(score(c->first)) + "\" stroke=\"#FBF8F1\" stroke-width=\"0.5\"");
    }
    body += "</g>";
    path(body, fitted_rings_path_data(state->second, fs),
         "fill=\"none\" stroke=\"#1D2A22\" stroke-width=\"1.4\" stroke-linejoin=\"round\"");
    // Painted over the graded counties so that the chosen one stands out.
    path(body, fitted_rings_path_data(county->second, fs), "fill=\"#1D2A22\" stroke=\"#FBF8F1\" stroke-width=\"1\"");

    std::string d = fitted_rings_path_data(county->second, fc);
    std::string grade = grade_band_colour(score(county->first));
    // The picture is a rectangle, so it is clipped to the county outline.
    body += "<clipPath id=\"cc\"><path d=\"" + d + "\"/></clipPath>";
    path(body, d,
         "fill=\"#FBF8F1\" stroke=\"#FBF8F1\" stroke-width=\"12\" stroke-linejoin=\"round\" filter=\"url(#lift)\"");
    path(body, d, "fill=\"" + grade + "\"");
    if (imagery) {
        body += "<g clip-path=\"url(#cc)\">";
        // Luminosity blending takes lightness from the photo and keeps the hue of the grade colour
        // beneath, so the grade fill has to come first.
        body += imagery_image_svg(*imagery, fc, "opacity=\"0.5\" style=\"mix-blend-mode:luminosity\"");
        body += "</g>";
    }
    // Tints the photo once more so that the grade stays readable over it.
    path(body, d, "fill=\"" + grade + "\" fill-opacity=\"0.3\"");
    path(body, d, "fill=\"none\" stroke=\"#1D2A22\" stroke-width=\"3\" stroke-linejoin=\"round\"");
    // Added last so that labels and dots lie above the outline.
    body += town_markers_svg(towns, fc, {296, 24, 688, 584}, 11);
    return art_document(696, 596, width, width * 596 / 696, body);
}

Result<std::optional<std::string>> county_cover_svg(std::string_view state_id, std::string_view county_id,
                                                    const ScoreFn& score, const std::vector<Town>& towns,
                                                    const std::optional<Imagery>& imagery, double width) {
    return draw::with_current<std::string>(
        [&](const MapShapes& s) { return county_cover_svg(s, state_id, county_id, score, towns, imagery, width); });
}

// Draws the counties edge to edge, without inset or callout, and reports which of the two page
// shapes it chose.
std::optional<CountyArt> county_art_svg(const MapShapes& shapes, std::string_view state_id, const ScoreFn& score,
                                        const LabelFn& label, double width) {
    auto state = shapes.states.find(std::string(state_id));
    if (state == shapes.states.end()) return std::nullopt;
    ShapeBounds b = ring_bounds(state->second);
    double dx = 0.02 * (b.x1 - b.x0);
    double dy = 0.02 * (b.y1 - b.y0);
    double padded_w = (b.x1 + dx) - (b.x0 - dx);
    double padded_h = (b.y1 + dy) - (b.y0 - dy);
    // Both sides are padded by the same share, so this is the shape's own ratio.
    bool landscape = padded_w / padded_h > 1.35;
    double view_w = landscape ? 940 : 696;
    double cap = landscape ? 560 : 840;
    // A ratio of 2 gives 940 wide and 470 + 10 = 480 high. A shape twice as high as wide would
    // need 1392 and is held to 840 + 10 = 850.
    double view_h = std::min(cap, padded_h * view_w / padded_w) + 10;
    // The box is the whole view, so the 10 extra units become spare room that the frame splits
    // evenly.
    ArtFrame frame = fit_art_frame(b, 0.02, 0, 0, view_w, view_h);

    std::string fills;
    // Labels are collected separately and appended after the fills and the outline, so a
    // neighbouring county drawn later cannot cover them.
    std::string labels;
    for (const auto* county : state_county_shapes(shapes, state_id)) {
        path(fills, fitted_rings_path_data(county->second, frame),
             "fill=\"" + grade_band_colour(score(county->first)) + "\" stroke=\"#FBF8F1\" stroke-width=\"1.1\"");
        std::vector<Point> points = fitted_ring_points(county->second, frame);
        double sx = 0;
        double sy = 0;
        for (const Point& p : points) {
            sx += p.x;
            sy += p.y;
        }
        // Avoids dividing by zero for a county without points. The label position is the mean of
        // the outline points, not the centre of area, so it leans towards finely detailed borders.
        double n = points.empty() ? 1 : static_cast<double>(points.size());
        double cx = sx / n;
        double cy = sy / n;
        ShapeBounds cb = ring_bounds(county->second);
        Point lo = frame.map({cb.x0, cb.y0});
        Point hi = frame.map({cb.x1, cb.y1});
        // The font size follows the smaller side of the county's bounds, held between 5 and 11: a
        // side of 38 gives 10, a side of 100 gives 11.
        double f = std::min(11.0, std::max(5.0, std::min(hi.x - lo.x, hi.y - lo.y) / 3.8));
        // A county for which the callback returns nothing keeps its fill but gets no text.
        if (auto text = label(county->first)) {
            labels += "<text";
            attr1(labels, "x", cx);
            attr1(labels, "y", cy + 0.35 * f);
            labels += " text-anchor=\"middle\" ";
            labels += kLabelFontAttrs;
            attr1(labels, "font-size", f);
            labels += " fill=\"#1D2A22\" stroke=\"#FBF8F1\" stroke-opacity=\"0.85\" stroke-width=\"2.4\" "
                      "paint-order=\"stroke\" stroke-linejoin=\"round\">" +
                      xml_escape(*text) + "</text>";
        }
    }
    std::string body = std::move(fills);
    path(body, fitted_rings_path_data(state->second, frame),
         "fill=\"none\" stroke=\"#1D2A22\" stroke-width=\"2.4\" stroke-linejoin=\"round\"");
    body += labels;
    return CountyArt{art_document(view_w, view_h, width, width * view_h / view_w, body), landscape};
}

Result<std::optional<CountyArt>> county_art_svg(std::string_view state_id, const ScoreFn& score,
                                                const LabelFn& label, double width) {
    return draw::with_current<CountyArt>([&](const MapShapes& s) { return county_art_svg(s, state_id, score, label, width); });
}

}  // namespace qv::guides
