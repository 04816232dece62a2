#pragma once
// The close-ups of a county guide: the county detail map (the county in a
// framed view among its neighbours, with town dots whose positions are handed
// back for the typesetting to label) and the cover zoom map (the state small,
// the county large).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qv/error.hpp"
#include "qv/guides/geo/maps.hpp"
#include "qv/guides/geo/topology.hpp"

namespace qv::guides {

struct MapTown {
    std::string name;
    double population = 0;
    double lat = 0;
    double lng = 0;
};

// A drawn town: its place in the view as fractions of the view's width and
// height (0 at the left and top edges, 1 at the right and bottom).
struct TownLabel {
    std::string name;
    double population = 0;
    double x = 0;
    double y = 0;
};

struct CountyDetailMap {
    std::string svg;
    double aspect = 0;  // view height over view width
    std::vector<TownLabel> towns;
};

// None when the county is missing, has no rings, or has no width or height.
// `fill` is asked once per drawn neighbour (in id order), then for the county.
std::optional<CountyDetailMap> county_detail(const MapShapes& shapes, std::string_view county_id,
                                             const ColourFn& fill, const std::vector<MapTown>& towns,
                                             double width);
Result<std::optional<CountyDetailMap>> county_detail(std::string_view county_id, const ColourFn& fill,
                                                     const std::vector<MapTown>& towns, double width);

// W x H: the state small at the left with the county boxed, the county large
// at the right with dots for the first six towns. None when the state or the
// county is missing or the county has no extent.
std::optional<std::string> cover_zoom_svg(const MapShapes& shapes, std::string_view state_id,
                                          std::string_view county_id, const ColourFn& colour,
                                          const std::vector<MapTown>& towns, double width, double height);
Result<std::optional<std::string>> cover_zoom_svg(std::string_view state_id, std::string_view county_id,
                                                  const ColourFn& colour, const std::vector<MapTown>& towns,
                                                  double width, double height);

}  // namespace qv::guides
