#include "qv/guides/cover/above.hpp"

#include <algorithm>
#include <cmath>

#include "../draw.hpp"
#include "qv/guides/geo/projection.hpp"

namespace qv::guides {
namespace {

double distance(Point a, Point b) {
    double dx = a.x - b.x;
    double dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

double mean_x(const std::vector<Point>& points) {
    double sum = 0;
    for (const Point& p : points) sum += p.x;
    return sum / static_cast<double>(points.size());
}

void label(std::string& out, double x, double y, std::string_view size, std::string_view fill,
           std::string_view stroke, std::string_view rotation, std::string_view word) {
    std::string xs = fixed(x, 0);
    std::string ys = fixed(y, 0);
    out += "<text x=\"" + xs + "\" y=\"" + ys + "\" font-family=\"Caveat\" font-weight=\"700\" font-size=\"";
    out += size;
    out += "\" fill=\"";
    out += fill;
    out += "\" stroke=\"";
    out += stroke;
    out += "\" stroke-width=\"4\" paint-order=\"stroke\" stroke-linejoin=\"round\" transform=\"rotate(";
    out += rotation;
    out += ' ' + xs + ' ' + ys + ")\">";
    out += word;
    out += "</text>";
}

bool inside(const Rings& shape, double x, double y) {
    bool in = false;
    for (const Ring& ring : shape) {
        std::size_t n = ring.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Point& a = ring[i];
            const Point& b = ring[(i + 1) % n];
            if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y + 1e-12)) in = !in;
        }
    }
    return in;
}

}  // namespace

void sketch_arrow_svg(std::string& out, Point a, Point p, std::uint64_t seed, std::string_view colour) {
    Point d{p.x - a.x, p.y - a.y};
    double len = std::max(std::sqrt(d.x * d.x + d.y * d.y), 1.0);
    Point u{d.x / len, d.y / len};
    Point e{p.x - 9 * u.x, p.y - 9 * u.y};
    Point m{(a.x + e.x) / 2, (a.y + e.y) / 2};
    SketchRng rng(seed);
    double r1 = rng.next();
    double r2 = rng.next();
    Point c{r1 < 0.5 ? m.x + 0.22 * d.y : m.x - 0.22 * d.y, r2 < 0.5 ? m.y - 0.22 * d.x : m.y + 0.22 * d.x};
    Point ec{e.x - c.x, e.y - c.y};
    double vlen = std::max(std::sqrt(ec.x * ec.x + ec.y * ec.y), 1.0);
    Point v{ec.x / vlen, ec.y / vlen};
    Point h1{e.x - 10 * (0.87 * v.x - 0.5 * v.y), e.y - 10 * (0.5 * v.x + 0.87 * v.y)};
    Point h2{e.x - 10 * (0.87 * v.x + 0.5 * v.y), e.y - 10 * (0.87 * v.y - 0.5 * v.x)};
    std::string attrs = "\" fill=\"none\" stroke=\"" + std::string(colour) +
                        "\" stroke-width=\"2.4\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>";
    out += "<path d=\"M";
    draw::append_point(out, a);
    out += " Q";
    draw::append_point(out, c);
    out += ' ';
    draw::append_point(out, e);
    out += attrs + "<path d=\"M";
    draw::append_point(out, h1);
    out += " L";
    draw::append_point(out, e);
    out += " L";
    draw::append_point(out, h2);
    out += attrs;
}

void ideal_avoid_marks_svg(std::string& out, const std::vector<Point>& ideal, const std::vector<Point>& avoid,
                           double W, double H, double T, double B) {
    if (!ideal.empty()) {
        double lx = std::clamp(mean_x(ideal) - 30, 24.0, W - 110);
        double ly = std::max(T - 26, 34.0);
        label(out, lx, ly, "34", "#FBF8F1", "#1D2A22", "-6", "ideal");
        for (std::size_t i = 0; i < ideal.size(); ++i) {
            sketch_arrow_svg(out, {lx + 34, ly + 6}, ideal[i], 20 + i, "#FBF8F1");
            out += "<circle cx=\"";
            append_fixed(out, ideal[i].x, 1);
            out += "\" cy=\"";
            append_fixed(out, ideal[i].y, 1);
            out += "\" r=\"5.5\" fill=\"#FBF8F1\" stroke=\"#1D2A22\" stroke-width=\"1.6\"/>";
        }
    }
    if (!avoid.empty()) {
        for (std::size_t i = 0; i < avoid.size(); ++i) {
            SketchRng rng(40 + i);
            double j[13];
            for (int n = 1; n <= 12; ++n) j[n] = rng.next() * 2.16 - 1.08;
            double x = avoid[i].x;
            double y = avoid[i].y;
            auto stroke = [&](Point p1, Point p2, Point p3) {
                out += "<path d=\"M";
                draw::append_point(out, p1);
                out += " Q";
                draw::append_point(out, p2);
                out += ' ';
                draw::append_point(out, p3);
                out += "\" fill=\"none\" stroke=\"#C8553D\" stroke-width=\"3.6\" stroke-linecap=\"round\"/>";
            };
            stroke({x - 9 + j[1], y - 9 + j[2]}, {x + j[3], y + j[4]}, {x + 9 + j[5], y + 8.1 + j[6]});
            stroke({x + 8.1 + j[7], y - 9 + j[8]}, {x + j[9], y + j[10]}, {x - 9 * 0.95 + j[11], y + 9 + j[12]});
        }
        double ax = std::clamp(mean_x(avoid) - 26, 20.0, W - 100);
        double ay = std::min(B + 34, H - 14);
        for (std::size_t i = 0; i < avoid.size(); ++i) {
            sketch_arrow_svg(out, {ax + 34, ay - 24}, {avoid[i].x, avoid[i].y + 6}, 60 + i, "#C8553D");
        }
        label(out, ax, ay, "32", "#C8553D", "#FBF8F1", "-5", "avoid");
    }
}

std::optional<Point> fitted_county_centroid(const MapShapes& shapes, std::string_view county_id,
                                            const ArtFrame& frame) {
    auto county = shapes.counties.find(std::string(county_id));
    if (county == shapes.counties.end()) return std::nullopt;
    std::vector<Point> points = fitted_ring_points(county->second, frame);
    double sx = 0;
    double sy = 0;
    for (const Point& p : points) {
        sx += p.x;
        sy += p.y;
    }
    double n = points.empty() ? 1 : static_cast<double>(points.size());
    return Point{sx / n, sy / n};
}

std::vector<Point> fitted_town_points(const std::vector<Town>& towns, const ArtFrame& frame) {
    std::vector<Point> points;
    for (const Town& town : towns) {
        if (town.population >= 1000) points.push_back(frame.map(project_point(town.lng, town.lat)));
    }
    return points;
}

std::optional<Point> ideal_spot_search(const Rings& focus, const ShapeBounds& b, const ArtFrame& frame,
                                       const std::vector<Town>& towns) {
    std::vector<Point> town_points = fitted_town_points(towns, frame);
    double L = (b.x0 - frame.xmin) * frame.k;
    double R = (b.x1 - frame.xmin) * frame.k;
    double T = (b.y0 - frame.ymin) * frame.k;
    double B = (b.y1 - frame.ymin) * frame.k;
    std::optional<Point> best;
    double best_score = 0;
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 40; ++j) {
            double x = b.x0 + (i + 0.5) * (b.x1 - b.x0) / 40;
            double y = b.y0 + (j + 0.5) * (b.y1 - b.y0) / 40;
            if (!inside(focus, x, y)) continue;
            Point c{(x - frame.xmin) * frame.k, (y - frame.ymin) * frame.k};
            double town_distance = 0;
            if (!town_points.empty()) {
                town_distance = distance(c, town_points.front());
                for (const Point& t : town_points) town_distance = std::min(town_distance, distance(c, t));
            }
            double edge = std::min({c.x - L, R - c.x, c.y - T, B - c.y});
            double score = std::min(town_distance, 1.6 * edge);
            if (!best || score > best_score) {
                best = c;
                best_score = score;
            }
        }
    }
    return best;
}

Result<std::optional<std::string>> above_view_svg(const MapShapes& shapes, std::string_view state_id,
                                                  std::optional<std::string_view> county_id, const ScoreFn& score,
                                                  const std::vector<Town>& towns,
                                                  const std::vector<std::string>& ranked_county_ids,
                                                  const std::optional<Imagery>& imagery, double width) {
    const bool county_view = county_id.has_value();
    const double W = 696;
    const double H = county_view ? 470 : 430;
    const AreaMap& map = county_view ? shapes.counties : shapes.states;
    auto focus = map.find(std::string(county_view ? *county_id : state_id));
    if (focus == map.end()) return std::optional<std::string>();

    // The place to avoid is the most populous town; a population that is not
    // a number cannot be ranked.
    std::optional<std::size_t> biggest;
    if (county_view) {
        for (std::size_t i = 0; i < towns.size(); ++i) {
            if (std::isnan(towns[i].population)) {
                return fail("a town of the above view has a population that is not a number: " + towns[i].name);
            }
            if (!biggest || towns[i].population >= towns[*biggest].population) biggest = i;
        }
    }

    ShapeBounds b = ring_bounds(focus->second);
    ArtFrame frame = fit_art_frame(b, county_view ? 0.14 : 0.06, 0, 0, W, H);
    std::string focus_path = fitted_rings_path_data(focus->second, frame);
    double T = (b.y0 - frame.ymin) * frame.k;
    double B = (b.y1 - frame.ymin) * frame.k;
    std::string w = shortest(W);
    std::string h = shortest(H);

    std::string body = "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"#E2D9C6\"/>";
    if (imagery) body += imagery_image_svg(*imagery, frame, "");
    body += "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"#EFE9DC\" fill-opacity=\"0.18\"/>";
    body += "<path d=\"M0,0H" + w + "V" + h + "H0Z" + focus_path +
            "\" fill=\"#EFE9DC\" fill-opacity=\"0.38\" fill-rule=\"evenodd\"/>";
    for (const auto* county : state_county_shapes(shapes, state_id)) {
        if (county_view) {
            if (county->first == *county_id) continue;
            body += "<path d=\"" + fitted_rings_path_data(county->second, frame) +
                    "\" fill=\"none\" stroke=\"#FBF8F1\" stroke-opacity=\"0.8\" stroke-width=\"1\"/>";
        } else {
            body += "<path d=\"" + fitted_rings_path_data(county->second, frame) + "\" fill=\"" +
                    grade_band_colour(score(county->first)) +
                    "\" fill-opacity=\"0.28\" stroke=\"#FBF8F1\" stroke-opacity=\"0.85\" stroke-width=\"0.8\"/>";
        }
    }
    body += "<path d=\"" + focus_path + "\" fill=\"none\" stroke=\"#1D2A22\" stroke-width=\"" +
            (county_view ? "2.6" : "2.4") + "\" stroke-linejoin=\"round\"/>";
    body += town_markers_svg(towns, frame, {0, 0, W, H}, county_view ? 11.5 : 10);

    std::vector<Point> ideal;
    std::vector<Point> avoid;
    if (county_view) {
        // "ideal" and "avoid" judge the county's land: a county the pack has
        // not scored gets neither mark, whatever its towns.
        if (score(std::string(*county_id))) {
            if (auto spot = ideal_spot_search(focus->second, b, frame, towns)) ideal.push_back(*spot);
            if (biggest) avoid.push_back(frame.map(project_point(towns[*biggest].lng, towns[*biggest].lat)));
        }
    } else {
        std::vector<Point> centres;
        for (const std::string& id : ranked_county_ids) {
            if (auto c = fitted_county_centroid(shapes, id, frame)) centres.push_back(*c);
        }
        for (const Point& c : centres) {
            if (ideal.size() == 3) break;
            if (std::all_of(ideal.begin(), ideal.end(), [&](Point o) { return distance(c, o) >= 70; })) {
                ideal.push_back(c);
            }
        }
        for (auto it = centres.rbegin(); it != centres.rend() && avoid.size() < 4; ++it) {
            if (std::all_of(avoid.begin(), avoid.end(), [&](Point o) { return distance(*it, o) >= 60; })) {
                avoid.push_back(*it);
            }
        }
    }
    ideal_avoid_marks_svg(body, ideal, avoid, W, H, T, B);
    return art_document(W, H, width, width * H / W, body);
}

Result<std::optional<std::string>> above_view_svg(std::string_view state_id, std::optional<std::string_view> county_id,
                                                  const ScoreFn& score, const std::vector<Town>& towns,
                                                  const std::vector<std::string>& ranked_county_ids,
                                                  const std::optional<Imagery>& imagery, double width) {
    auto shapes = current_topology();
    if (!shapes) return std::unexpected(shapes.error());
    return above_view_svg(**shapes, state_id, county_id, score, towns, ranked_county_ids, imagery, width);
}

}  // namespace qv::guides
