#pragma once
// A county's ten factor values, the state's medians of them, the grade
// tables, and the county colours of the state maps.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "qv/error.hpp"
#include "qv/guides/edition.hpp"
#include "qv/guides/guide/queries.hpp"
#include "qv/rows.hpp"

namespace qv::guides {

using ScoreBreakdown = std::array<std::optional<double>, 10>;

extern const std::array<std::string_view, 10> kFactorNames;

// Half away from zero, to one decimal.
double round_tenth(double x);

ScoreBreakdown score_breakdown(const Json& row);

// Per factor in [first, last): the upper middle of the present values,
// rounded to a tenth; none when no county has one.
Result<std::vector<std::optional<double>>> factor_medians(const std::vector<ScoreBreakdown>& breakdowns,
                                                         std::size_t first, std::size_t last);
// [{name, value}] for the shorter of the two lists; a value that is absent or
// not finite is null.
Json factor_entries(const std::vector<std::optional<double>>& values);
Json grade_band_entries();
Json grade_ink_object();

// One of the six metrics of the state maps.
struct StateMetric {
    std::string_view key;
    std::string_view column;
    bool higher_is_better;
};
std::array<StateMetric, 6> state_metrics(Edition edition);

// Ramp colours by each county's position among the state's values of the
// metric; "#efe9dc" for a county without one. The score metric's map is the
// grade colour map.
Result<TextMap> metric_colour_map(const Json& rows, const StateMetric& metric);

}  // namespace qv::guides

namespace qv::guides {

// The sources a guide lists: a region's own sources only in that region's
// guides, the climatology source only where a county of the state uses it.
Json filter_sources(Json rows, std::string_view abbr, const Json& counties);

// The upper middle value of a county column over the whole pack; null when
// the pack lacks the column or holds no value in it.
Result<Json> national_median(sqlite3* db, std::string_view column);

}  // namespace qv::guides
