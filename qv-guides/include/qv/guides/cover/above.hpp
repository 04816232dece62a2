#pragma once
// The bird's-eye view of a guide's county or state over its satellite
// picture, with hand-drawn "ideal" and "avoid" marks.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qv/error.hpp"
#include "qv/guides/cover/art.hpp"
#include "qv/guides/imagery.hpp"

namespace qv::guides {

// The seeded generator of the sketched marks, so that the same inputs always
// draw the same strokes.
class SketchRng {
public:
    explicit SketchRng(std::uint64_t seed) : state_(seed) {}
    // A number in [0, 1).
    double next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state_ >> 33) / 2147483648.0;
    }

private:
    std::uint64_t state_;
};

// One curved arrow from `start` that stops 9 units short of `target`.
void sketch_arrow_svg(std::string& out, Point start, Point target, std::uint64_t seed, std::string_view colour);

// The "ideal" label with arrows to circled points and the "avoid" crosses
// with arrows from their label; nothing when both lists are empty. T and B
// are the drawn top and bottom of the focus.
void ideal_avoid_marks_svg(std::string& out, const std::vector<Point>& ideal, const std::vector<Point>& avoid,
                           double view_width, double view_height, double focus_top, double focus_bottom);

// The mean of a county's stored vertices drawn through the frame; none when
// the county is missing.
std::optional<Point> fitted_county_centroid(const MapShapes& shapes, std::string_view county_id,
                                            const ArtFrame& frame);
// The towns of at least 1000 people, projected and drawn through the frame.
std::vector<Point> fitted_town_points(const std::vector<Town>& towns, const ArtFrame& frame);

// The inside cell (of 40 x 40 over the bounds) farthest from the towns and the
// sides of the bounds, drawn; none when no cell centre lies inside.
std::optional<Point> ideal_spot_search(const Rings& focus, const ShapeBounds& bounds, const ArtFrame& frame,
                                       const std::vector<Town>& towns);

// A county view when `county_id` is given, else a state view. None when the
// focus shape is missing; an error for a town population that is not a
// number, which a county view cannot rank.
Result<std::optional<std::string>> above_view_svg(const MapShapes& shapes, std::string_view state_id,
                                                  std::optional<std::string_view> county_id, const ScoreFn& score,
                                                  const std::vector<Town>& towns,
                                                  const std::vector<std::string>& ranked_county_ids,
                                                  const std::optional<Imagery>& imagery, double width);
Result<std::optional<std::string>> above_view_svg(std::string_view state_id, std::optional<std::string_view> county_id,
                                                  const ScoreFn& score, const std::vector<Town>& towns,
                                                  const std::vector<std::string>& ranked_county_ids,
                                                  const std::optional<Imagery>& imagery, double width);

}  // namespace qv::guides
