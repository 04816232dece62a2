/*
 * Turns shapes in map units into pieces of SVG on a fixed canvas. Bounds come first, then a frame
 * fitted to a box, and paths, photos and town markers are placed through that frame, so layers
 * drawn with the same frame line up. The caller joins the pieces in paint order and wraps them
 * once in a full document. Grade colours and the capital lookup are plain table reads, and nothing
 * here keeps state between calls.
 */
#include "qv/guides/cover/art.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "qv/base64.hpp"
#include "../draw.hpp"
#include "qv/guides/geo/projection.hpp"

namespace qv::guides {
namespace {

// Canvas rectangle with y growing downwards, used to keep town labels apart.
struct Rect {
    double left, top, right, bottom;
    // The comparisons are strict, so two rectangles that merely touch count as overlapping.
    bool clear_of(const Rect& r) const {
        return r.left > right || left > r.right || r.top > bottom || top > r.bottom;
    }
};

// US and Canadian codes share one table, which works because no code appears twice. A new row also
// needs the count in the assertion below raised.
constexpr std::pair<std::string_view, std::string_view> kCapitals[] = {
    {"AL", "Montgomery"},     {"AK", "Juneau"},         {"AZ", "Phoenix"},
    {"AR", "Little Rock"},    {"CA", "Sacramento"},     {"CO", "Denver"},
    {"CT", "Hartford"},       {"DE", "Dover"},          {"DC", "Washington"},
    {"FL", "Tallahassee"},    {"GA", "Atlanta"},        {"HI", "Honolulu"},
    {"ID", "Boise"},          {"IL", "Springfield"},    {"IN", "Indianapolis"},
    {"IA", "Des Moines"},     {"KS", "Topeka"},         {"KY", "Frankfort"},
    {"LA", "Baton Rouge"},    {"ME", "Augusta"},        {"MD", "Annapolis"},
    {"MA", "Boston"},         {"MI", "Lansing"},        {"MN", "St. Paul"},
    {"MS", "Jackson"},        {"MO", "Jefferson City"}, {"MT", "Helena"},
    {"NE", "Lincoln"},        {"NV", "Carson City"},    {"NH", "Concord"},
    {"NJ", "Trenton"},        {"NM", "Santa Fe"},       {"NY", "Albany"},
    {"NC", "Raleigh"},        {"ND", "Bismarck"},       {"OH", "Columbus"},
    {"OK", "Oklahoma City"},  {"OR", "Salem"},          {"PA", "Harrisburg"},
    {"RI", "Providence"},     {"SC", "Columbia"},       {"SD", "Pierre"},
    {"TN", "Nashville"},      {"TX", "Austin"},         {"UT", "Salt Lake City"},
    {"VT", "Montpelier"},     {"VA", "Richmond"},       {"WA", "Olympia"},
    {"WV", "Charleston"},     {"WI", "Madison"},        {"WY", "Cheyenne"},
    {"PR", "San Juan"},       {"GU", "Hag\u00e5t\u00f1a"}, {"VI", "Charlotte Amalie"},
    {"AS", "Pago Pago"},      {"MP", "Saipan"},         {"BC", "Victoria"},
    {"AB", "Edmonton"},       {"SK", "Regina"},         {"MB", "Winnipeg"},
    {"ON", "Toronto"},        {"QC", "Qu\u00e9bec"},    {"NB", "Fredericton"},
    {"NS", "Halifax"},        {"PE", "Charlottetown"},  {"NL", "St. John's"},
    {"YT", "Whitehorse"},     {"NT", "Yellowknife"},    {"NU", "Iqaluit"},
};
static_assert(std::size(kCapitals) == 69);

}  // namespace

// Starts from inverted limits that the first usable coordinate replaces. A shape without points
// therefore returns x0 > x1 and y0 > y1, which callers can test for and which leaves a union of
// bounds unchanged.
ShapeBounds ring_bounds(const Rings& shape) {
    constexpr double big = std::numeric_limits<double>::max();
    ShapeBounds b{big, big, -big, -big};
    for (const Ring& ring : shape) {
        for (const Point& p : ring) {
            // Each axis is checked by itself, so a point with one NaN coordinate still counts on
            // the other axis.
            if (!std::isnan(p.x)) {
                b.x0 = std::min(b.x0, p.x);
                b.x1 = std::max(b.x1, p.x);
            }
            if (!std::isnan(p.y)) {
                b.y0 = std::min(b.y0, p.y);
                b.y1 = std::max(b.y1, p.y);
            }
        }
    }
    return b;
}

// Pads the bounds by a share of their own size on each side, then widens the shorter direction
// until the frame has the box's aspect ratio. One scale k then serves both axes and the shape sits
// centred without distortion.
ArtFrame fit_art_frame(const ShapeBounds& b, double pad, double box_x, double box_y, double box_width,
                       double box_height) {
    double dx = (b.x1 - b.x0) * pad;
    double dy = (b.y1 - b.y0) * pad;
    double left = b.x0 - dx;
    double right = b.x1 + dx;
    double top = b.y0 - dy;
    double bottom = b.y1 + dy;
    double w = right - left;
    double h = bottom - top;
    double aspect = box_width / box_height;
    ArtFrame f;
    // The shape is wider than the box, so the height grows. Bounds of 100 by 50 from the origin,
    // no padding and a 200 by 200 box give h2 = 100, ymin = -25, ymax = 75 and k = 2.
    if (w / h > aspect) {
        double h2 = w / aspect;
        f.ymin = top - (h2 - h) / 2;
        f.ymax = f.ymin + h2;
        f.xmin = left;
        f.xmax = right;
        f.k = box_width / w;
    } else {
        double w2 = aspect * h;
        f.xmin = left - (w2 - w) / 2;
        f.xmax = f.xmin + w2;
        f.ymin = top;
        f.ymax = bottom;
        f.k = box_width / (f.xmax - f.xmin);
    }
    f.ox = box_x;
    f.oy = box_y;
    return f;
}

std::string fitted_rings_path_data(const Rings& shape, const ArtFrame& frame) {
    std::string d;
    for (const Ring& ring : shape) {
        bool first = true;
        for (const Point& p : ring) {
            d += first ? 'M' : 'L';
            first = false;
            draw::append_point(d, frame.map(p));
        }
        d += 'Z';
    }
    return d;
}

// Flattens the points of all rings into one list, so ring boundaries are lost. That suits
// averaging, not drawing.
std::vector<Point> fitted_ring_points(const Rings& shape, const ArtFrame& frame) {
    std::vector<Point> points;
    for (const Ring& ring : shape) {
        for (const Point& p : ring) points.push_back(frame.map(p));
    }
    return points;
}

// Output is meant for element text: quotes pass through unchanged, so it does not suit attribute
// values. Control characters are dropped, tabs and line breaks included.
std::string xml_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) continue;
        // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
        if (c == 0xC2 && i + 1 < text.size()) {
            auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                // Skips the second byte as well, since left alone it would be invalid UTF-8.
                ++i;
                continue;
            }
        }
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += static_cast<char>(c);
        }
    }
    return out;
}

// The view size sets the coordinate system of the body, while width and height only set the
// displayed size and are written as whole numbers. The body goes in as it is, so its text must
// already be escaped.
std::string art_document(double view_width, double view_height, double width, double height,
                         std::string_view body) {
    std::string out = "<svg xmlns=\"";
    out += kSvgNs;
    out += "\" viewBox=\"0 0 " + shortest(view_width) + ' ' + shortest(view_height) + "\" width=\"";
    append_fixed(out, width, 0);
    out += "\" height=\"";
    append_fixed(out, height, 0);
    out += "\"><defs>";
    out += kArtFilterDefs;
    out += "</defs>";
    out += body;
    out += "</svg>";
    return out;
}

std::string grade_band_colour(std::optional<double> score) {
    if (!score) return std::string(kNoScoreColour);
    // Scores above the top band and NaN fall through to the last colour.
    for (std::size_t i = 0; i + 1 < kGradeBands.size(); ++i) {
        // The upper limit is exclusive: a score equal to it belongs to the next band.
        if (*score < kGradeBands[i].upper) return std::string(kGradeBands[i].colour);
    }
    return std::string(kGradeBands.back().colour);
}

std::vector<const AreaMap::value_type*> state_county_shapes(const MapShapes& shapes, std::string_view state_id) {
    return sorted_shapes_with_prefix(shapes.counties, state_id);
}

std::string imagery_image_svg(const Imagery& imagery, const ArtFrame& frame, std::string_view extra) {
    // Same mapping as the shapes use. With xmin 100, k 2 and ox 296, imagery from 110 to 150 gets
    // x = 316 and width = 396 - 316 = 80.
    double x = (imagery.x0 - frame.xmin) * frame.k + frame.ox;
    double y = (imagery.y0 - frame.ymin) * frame.k + frame.oy;
    double width = (imagery.x1 - frame.xmin) * frame.k + frame.ox - x;
    double height = (imagery.y1 - frame.ymin) * frame.k + frame.oy - y;
    std::string out = "<image href=\"data:image/jpeg;base64,";
    out += base64_encode(imagery.bytes);
    out += "\" x=\"";
    append_fixed(out, x, 1);
    out += "\" y=\"";
    append_fixed(out, y, 1);
    out += "\" width=\"";
    append_fixed(out, width, 1);
    out += "\" height=\"";
    append_fixed(out, height, 1);
    // Stretches the picture to exactly this rectangle. The default would keep its own proportions
    // and could shift it against the outline.
    out += "\" preserveAspectRatio=\"none\" ";
    out += extra;
    out += "/>";
    return out;
}

// Places labels greedily in the order of the list, so earlier towns win the space. A town whose
// label would collide is left out entirely, dot included.
std::string town_markers_svg(const std::vector<Town>& towns, const ArtFrame& frame, const ShapeBounds& box,
                             double s) {
    std::string out;
    std::vector<Rect> taken;
    for (const Town& town : towns) {
        Point at = frame.map(project_point(town.lng, town.lat));
        double X = at.x;
        double Y = at.y;
        // Written as a negated conjunction so that NaN positions are skipped too.
        if (!(box.x0 + 8 < X && X < box.x1 - 8 && box.y0 + 8 < Y && Y < box.y1 - 8)) continue;
        // Estimates the text width at 0.56 em per character: five characters at size 11 give 30.8
        // + 10 = 40.8.
        double w = static_cast<double>(draw::char_count(town.name)) * s * 0.56 + 10;
        double h = s + 7;
        // The label goes right of the dot unless it would come within 4 units of the box edge,
        // else left.
        double lx = X + 10 + w < box.x1 - 4 ? X + 9 : X - 9 - w;
        Rect label{lx - 2, Y - h / 2 - 2, lx + w + 2, Y + h / 2 + 2};
        if (!std::all_of(taken.begin(), taken.end(), [&](const Rect& r) { return label.clear_of(r); })) continue;
        taken.push_back(label);
        // Reserves the dot as well, so later labels avoid it. Radius 5.2 plus half the stroke is
        // 6.2, inside the 7 kept here.
        taken.push_back({X - 7, Y - 7, X + 7, Y + 7});
        out += "<rect x=\"";
        append_fixed(out, lx, 1);
        out += "\" y=\"";
        append_fixed(out, Y - h / 2, 1);
        out += "\" width=\"";
        append_fixed(out, w, 1);
        out += "\" height=\"";
        append_fixed(out, h, 1);
        out += "\" rx=\"1.5\" fill=\"#FFFFFF\" fill-opacity=\"0.94\" filter=\"url(#soft)\"/><text x=\"";
        append_fixed(out, lx + 5, 1);
        out += "\" y=\"";
        append_fixed(out, Y + 0.36 * s, 1);
        out += "\" ";
        out += kLabelFontAttrs;
        out += " font-size=\"" + shortest(s) + "\" fill=\"#1D2A22\">" + xml_escape(town.name) + "</text><circle cx=\"";
        append_fixed(out, X, 1);
        out += "\" cy=\"";
        append_fixed(out, Y, 1);
        out += "\" r=\"5.2\" fill=\"#1D2A22\" stroke=\"#FFFFFF\" stroke-width=\"2\"/>";
    }
    return out;
}

// The match is exact and case-sensitive. The returned view points at static text, so it stays
// valid after the call.
std::optional<std::string_view> state_capital(std::string_view code) {
    for (const auto& [c, name] : kCapitals) {
        if (c == code) return name;
    }
    return std::nullopt;
}

}  // namespace qv::guides
