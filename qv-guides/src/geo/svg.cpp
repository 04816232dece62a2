/*
 * Turns numbers, rings and scores into SVG text and picks shapes out of an area map. Numbers are
 * written either with a fixed count of decimals through append_fixed or in their shortest form,
 * and the path and pin builders rest on the former. Sorted selection builds on plain selection,
 * and both hand out pointers into the caller's map. The centroid gives the point on which a caller
 * can place a pin.
 */
#include "qv/guides/geo/svg.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace qv::guides {

void append_fixed(std::string& out, double value, int decimals) {
    // glibc prints the exact binary value rounded to nearest, ties to even,
    // and keeps the sign of a negative value that rounds to zero.
    char buf[512];
    // snprintf returns the full length even when the buffer is too small, so the second pass can
    // allocate exactly that plus the terminator. A negative result, an error, leaves out
    // unchanged.
    int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    if (n > 0 && static_cast<std::size_t>(n) < sizeof buf) {
        out.append(buf, static_cast<std::size_t>(n));
    } else if (n > 0) {
        std::string big(static_cast<std::size_t>(n) + 1, '\0');
        std::snprintf(big.data(), big.size(), "%.*f", decimals, value);
        big.resize(static_cast<std::size_t>(n));
        out += big;
    }
}

std::string fixed(double value, int decimals) {
    std::string out;
    append_fixed(out, value, decimals);
    return out;
}

// The fewest digits that read back as the same double, without an exponent: 305.0 gives 305 and
// 487.5 gives 487.5. Should the conversion fail, the value is rounded to a whole number.
std::string shortest(double value) {
    char buf[400];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (ec != std::errc()) return fixed(value, 0);
    return std::string(buf, end);
}

// One closed subpath per ring: (0,0), (10,0), (10,5) becomes M0.0,0.0L10.0,0.0L10.0,5.0Z.
// Coordinates are rounded to a tenth of a unit.
std::string rings_path_data(const Rings& rings) {
    std::string d;
    for (const Ring& ring : rings) {
        bool first = true;
        for (const Point& p : ring) {
            d += first ? 'M' : 'L';
            first = false;
            append_fixed(d, p.x, 1);
            d += ',';
            append_fixed(d, p.y, 1);
        }
        d += 'Z';
    }
    return d;
}

// The pointers refer to entries of the map itself, so they hold only while the map lives and the
// entries are not erased.
std::vector<const AreaMap::value_type*> shapes_with_prefix(const AreaMap& map, std::string_view prefix) {
    std::vector<const AreaMap::value_type*> found;
    for (const auto& entry : map) {
        if (std::string_view(entry.first).starts_with(prefix)) found.push_back(&entry);
    }
    return found;
}

std::vector<const AreaMap::value_type*> sorted_shapes_with_prefix(const AreaMap& map, std::string_view prefix) {
    auto found = shapes_with_prefix(map, prefix);
    std::sort(found.begin(), found.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    return found;
}

// Takes the ring with the largest area and ignores the others, so small islands do not pull the
// point away. Nothing comes back when there are no rings or the chosen one is empty.
std::optional<Point> largest_ring_centroid(const Rings& rings) {
    if (rings.empty()) return std::nullopt;
    auto twice_area = [](const Ring& ring) {
        double a2 = 0;
        // Adds up neighbouring pairs only and no edge from last to first, so a ring has to end on
        // the point it began with. Writing i + 1 < size avoids an underflow for an empty ring.
        for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
            a2 += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
        }
        return a2;
    };
    std::size_t best = 0;
    // Below any area, so that a ring of area 0 can be chosen too. Of equal rings the last one
    // wins.
    double best_area = -1;
    for (std::size_t r = 0; r < rings.size(); ++r) {
        double area = std::abs(twice_area(rings[r])) / 2;
        if (area >= best_area) {
            best_area = area;
            best = r;
        }
    }
    const Ring& ring = rings[best];
    double a2 = 0;
    double sx = 0;
    double sy = 0;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
        const Point& p = ring[i];
        const Point& q = ring[i + 1];
        double c = p.x * q.y - q.x * p.y;
        a2 += c;
        sx += (p.x + q.x) * c;
        sy += (p.y + q.y) * c;
    }
    // The centroid is the sum over six times the area, and a2 is twice the area. The square 0,0 to
    // 2,2 gives a2 = 8 and sx = 24, so x = 1. The sign cancels, so the winding does not matter.
    if (std::abs(a2) >= 1e-9) return Point{sx / (3 * a2), sy / (3 * a2)};
    // A ring without noticeable area falls back to its first point rather than dividing by almost
    // zero.
    if (ring.empty()) return std::nullopt;
    return ring.front();
}

// x, y is the tip of the pin and s the radius of its head, whose centre lies 2.05 * s higher: y
// 100 with s 10 puts it at 79.5. The shadow comes first so that the pin covers it.
std::string map_pin_svg(double x, double y, double s) {
    std::string out;
    auto one = [&](double v) { append_fixed(out, v, 1); };
    auto two = [&](double v) { append_fixed(out, v, 2); };
    double yt = y - 2.05 * s;
    out += "<ellipse cx=\"";
    one(x);
    out += "\" cy=\"";
    one(y);
    out += "\" rx=\"";
    two(0.75 * s);
    out += "\" ry=\"";
    two(0.3 * s);
    out += "\" fill=\"#10140f\" opacity=\"0.3\"/><path d=\"M";
    one(x);
    out += ' ';
    one(y);
    out += " C";
    one(x - 0.35 * s);
    out += ' ';
    one(y - 0.9 * s);
    out += ' ';
    one(x - s);
    out += ' ';
    one(y - 1.35 * s);
    out += ' ';
    one(x - s);
    out += ' ';
    one(yt);
    // The arc's ends are 2 * s apart, so radius s makes it a half circle; the sweep flag 1 leads
    // it over the top.
    out += " A";
    two(s);
    out += ' ';
    two(s);
    out += " 0 0 1 ";
    one(x + s);
    out += ' ';
    one(yt);
    out += " C";
    one(x + s);
    out += ' ';
    one(y - 1.35 * s);
    out += ' ';
    one(x + 0.35 * s);
    out += ' ';
    one(y - 0.9 * s);
    out += ' ';
    one(x);
    out += ' ';
    one(y);
    out += "Z\" fill=\"#c8553d\" stroke=\"#fbf8f1\" stroke-width=\"";
    two(0.2 * s);
    out += "\"/><circle cx=\"";
    one(x);
    out += "\" cy=\"";
    one(yt);
    out += "\" r=\"";
    two(0.38 * s);
    out += "\" fill=\"#fbf8f1\"/>";
    return out;
}

// Blends linearly between neighbouring stops after clamping to 0 to 1. 0.11 is halfway through the
// first segment and gives 200.5, 106.5, 68.5, rounded to #c96b45.
std::string ramp_colour(double value) {
    struct Stop {
        double position;
        double rgb[3];
    };
    static constexpr std::array<Stop, 6> stops{{
        {0, {200, 85, 61}},
        {0.22, {201, 128, 76}},
        {0.42, {217, 164, 65}},
        {0.62, {180, 176, 122}},
        {0.80, {127, 150, 108}},
        {1, {47, 93, 58}},
    }};
    // A value that is not a number passes the clamp and every test below
    // unchanged, and ends as black.
    double v = value;
    if (v < 0) v = 0;
    if (v > 1) v = 1;
    std::size_t segment = 5;
    // A value on a stop belongs to the segment below it with t = 1, which is the same colour as t
    // = 0 in the next, so the ramp has no jumps.
    if (v <= 0.22) segment = 1;
    else if (v <= 0.42) segment = 2;
    else if (v <= 0.62) segment = 3;
    else if (v <= 0.80) segment = 4;
    const Stop& lo = stops[segment - 1];
    const Stop& hi = stops[segment];
    double t = hi.position > lo.position ? (v - lo.position) / (hi.position - lo.position) : 0;
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "#";
    for (int i = 0; i < 3; ++i) {
        double c = std::round((hi.rgb[i] - lo.rgb[i]) * t + lo.rgb[i]);
        // clamp would let NaN through, and converting NaN to an integer is undefined, so it is
        // replaced first.
        if (std::isnan(c)) c = 0;
        c = std::clamp(c, 0.0, 255.0);
        auto byte = static_cast<unsigned>(c);
        out += hex[byte >> 4];
        out += hex[byte & 15];
    }
    return out;
}

}  // namespace qv::guides
