#pragma once
// The covers of the guides: a state enlarged with its counties in grade
// colours and its capital starred, and a county in a panel beside its state,
// each with the nation in a corner.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qv/error.hpp"
#include "qv/guides/cover/art.hpp"
#include "qv/guides/imagery.hpp"

namespace qv::guides {

// Whether the calling thread's edition draws the region in the national inset:
// every region but the United States' own insets (Alaska, Hawaii, territories).
bool in_national_inset(std::string_view state_id);

struct NationalInset {
    std::string svg;
    ArtFrame frame;
};
// The nation's inset regions on a paper plate, one of them picked out.
NationalInset national_inset_svg(const MapShapes& shapes, std::string_view highlighted, double box_width,
                                 double box_height);

struct Capital {
    std::string name;
    double lat = 0;
    double lng = 0;
};

struct StateCover {
    std::string svg;
    double aspect = 0;  // view height over view width
};
std::optional<StateCover> state_cover_svg(const MapShapes& shapes, std::string_view state_id, const ScoreFn& score,
                                          const std::optional<Capital>& capital, double width);
Result<std::optional<StateCover>> state_cover_svg(std::string_view state_id, const ScoreFn& score,
                                                  const std::optional<Capital>& capital, double width);

// Always 696 x 596 in drawing units.
inline constexpr double kCountyCoverAspect = 596.0 / 696.0;
std::optional<std::string> county_cover_svg(const MapShapes& shapes, std::string_view state_id,
                                            std::string_view county_id, const ScoreFn& score,
                                            const std::vector<Town>& towns, const std::optional<Imagery>& imagery,
                                            double width);
Result<std::optional<std::string>> county_cover_svg(std::string_view state_id, std::string_view county_id,
                                                    const ScoreFn& score, const std::vector<Town>& towns,
                                                    const std::optional<Imagery>& imagery, double width);

// The ten vertices of a five-pointed star at (x, y), point up: "x,y x,y ...".
std::string star_points(double x, double y);

struct CountyArt {
    std::string svg;
    bool landscape = false;
};
// A state's counties in grade colours with their labels, on a portrait page
// or, for a wide state, a landscape one. None when the state is missing.
std::optional<CountyArt> county_art_svg(const MapShapes& shapes, std::string_view state_id, const ScoreFn& score,
                                        const LabelFn& label, double width);
Result<std::optional<CountyArt>> county_art_svg(std::string_view state_id, const ScoreFn& score,
                                                const LabelFn& label, double width);

}  // namespace qv::guides
