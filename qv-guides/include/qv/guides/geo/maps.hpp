#pragma once
// The guide's small maps as SVG text. Each writer comes twice: over given
// shapes (pure), and over the calling thread's edition, which fails only when
// that edition's topology cannot be had.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "qv/error.hpp"
#include "qv/guides/geo/topology.hpp"

namespace qv::guides {

// The nation as its states, one picked out; the full canvas at width W.
std::string us_locator_svg(const MapShapes& shapes, std::string_view state_id, double width);
Result<std::string> us_locator_svg(std::string_view state_id, double width);

// One county alone, zoomed into a square of the given size; empty text when
// the county has no shape to draw.
std::string county_mini_map_svg(const MapShapes& shapes, std::string_view county_id, double size,
                                std::string_view fill);
Result<std::string> county_mini_map_svg(std::string_view county_id, double size, std::string_view fill);

// A state with its counties outlined, one county in gold with a pin. A state
// that cannot be drawn gives the placeholder picture.
std::string focus_map_svg(const MapShapes& shapes, std::string_view state_id, std::string_view county_id,
                          double width);
Result<std::string> focus_map_svg(std::string_view state_id, std::string_view county_id, double width);

// Only the gold county and its pin of focus_map_svg, on the same frame: laid
// over focus_map_svg(state, "", width), one shared picture, it shows the same
// map. A state guide does this for its many counties, since the typesetter
// parses every distinct picture anew. Empty when there is nothing to draw.
std::string focus_overlay_svg(const MapShapes& shapes, std::string_view state_id, std::string_view county_id,
                              double width);
Result<std::string> focus_overlay_svg(std::string_view state_id, std::string_view county_id, double width);

// Area id to the fill of that county.
using ColourFn = std::function<std::string(const std::string& area_id)>;

// A state's counties filled by `colour` (called once per county, in drawing
// order), with an optional focus county. A state that cannot be drawn gives
// the placeholder picture.
std::string score_focus_svg(const MapShapes& shapes, std::string_view state_id, const ColourFn& colour,
                            std::optional<std::string_view> focus_county, double width);
Result<std::string> score_focus_svg(std::string_view state_id, const ColourFn& colour,
                                    std::optional<std::string_view> focus_county, double width);

// The picture of a map that cannot be drawn.
std::string placeholder_svg();

}  // namespace qv::guides
