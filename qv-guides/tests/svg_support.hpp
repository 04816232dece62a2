#pragma once
// Helpers shared by the tests of the map and art writers.
#include <cstddef>
#include <string>

#include "qv/guides/geo/topology.hpp"

namespace qv::guides::testing {

// An axis-aligned square ring, closed.
inline Rings box(double x0, double y0, double x1, double y1) {
    return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}};
}

// How often `needle` occurs in `text`, overlapping occurrences counted.
inline std::size_t count(const std::string& text, const std::string& needle) {
    std::size_t n = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

inline bool has(const std::string& text, const std::string& needle) { return text.find(needle) != std::string::npos; }

}  // namespace qv::guides::testing
