#pragma once
// Small pieces every map writer shares: number texts, path data, the pin and
// the red-to-green colour ramp. All pure.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qv/guides/geo/topology.hpp"

namespace qv::guides {

inline constexpr std::string_view kSvgNs = "http://www.w3.org/2000/svg";

// Fixed decimals, correctly rounded from the double's exact value (an exact
// half to the even digit); a negative value keeps its sign ("-0.0").
std::string fixed(double value, int decimals);
void append_fixed(std::string& out, double value, int decimals);
// The shortest text that reads back as the same double, never with an
// exponent, and without a fraction for a whole number.
std::string shortest(double value);

// "M x,y L x,y ... Z" per ring, one decimal, no spaces.
std::string rings_path_data(const Rings& rings);

// The entries of a shape map whose id begins with the prefix, byte for byte;
// in the map's own (undefined) order.
std::vector<const AreaMap::value_type*> shapes_with_prefix(const AreaMap& map, std::string_view prefix);

// The same, sorted by id in ascending byte order.
std::vector<const AreaMap::value_type*> sorted_shapes_with_prefix(const AreaMap& map, std::string_view prefix);

// Where a pin stands: the centroid of the largest ring (the later of equal
// ones), its first point when it has no area, none without a point.
std::optional<Point> largest_ring_centroid(const Rings& rings);

// A map pin with its tip at (x, y) and size s.
std::string map_pin_svg(double x, double y, double s);

// The six-stop ramp from red (0) to green (1): "#rrggbb".
std::string ramp_colour(double value);

}  // namespace qv::guides
