#pragma once
// The boundaries of each national edition, embedded as TopoJSON already
// projected onto the 975 x 610 map canvas (x to the right, y downwards), and
// their decoded rings.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "qv/error.hpp"
#include "qv/guides/edition.hpp"

namespace qv::guides {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

// Points exactly as decoded: neither closed nor repaired.
using Ring = std::vector<Point>;
using Rings = std::vector<Ring>;
// Area id (text, as the document gives it) to the area's rings. No iteration
// order is defined: users sort the ids they need in order.
using AreaMap = std::unordered_map<std::string, Rings>;

struct MapShapes {
    Rings nation;
    AreaMap states;
    AreaMap counties;
};

// Decodes one topology document. A document that cannot be read, or that
// refers to an arc it lacks, is an error whose message begins
// "bundled topojson: ".
Result<MapShapes> decode_topology(std::string_view document);

// The shapes of the calling thread's edition, decoded once per run on first
// use and shared read-only by every thread afterwards; the pointer stays valid
// until the program ends. An edition whose document cannot be decoded (or that
// carries none) is an error, and a later call tries again.
Result<const MapShapes*> current_topology();

// The embedded document of an edition; empty when none is bundled.
std::string_view embedded_topology(Edition edition);

}  // namespace qv::guides
