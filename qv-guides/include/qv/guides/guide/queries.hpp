#pragma once
// How a guide reads the open pack: rows as JSON objects, the few counts and
// ranks it needs, the towns of its maps and art, and the per-county tables
// and lookups it hands to the map writers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "qv/error.hpp"
#include "qv/guides/cover/art.hpp"
#include "qv/guides/geo/detail.hpp"
#include "qv/guides/geo/maps.hpp"
#include "qv/guides/ordering.hpp"
#include "qv/rows.hpp"

namespace qv::guides {

// Every row of one statement (nothing may follow it but blanks and comments),
// the texts bound to ?1, ?2 in order; the count must match the statement's.
Result<Json> query_json_rows(sqlite3* db, std::string_view sql, const std::vector<std::string>& params = {});

// Column 0 of the first row of a prepared statement as an integer, after
// binding the texts; no row, a missing column or a non-integer fail.
Result<std::int64_t> read_integer(sqlite3* db, sqlite3_stmt* statement, const std::vector<std::string>& params);

Result<std::int64_t> count_scored_states(sqlite3* db);
Result<std::int64_t> rank_of_state(sqlite3* db, std::string_view abbr);
// Distinct sources of the rules (not "unknown") of the state and, when its
// area id is not empty, of its counties.
Result<std::int64_t> count_rule_sources(sqlite3* db, std::string_view state_id, std::string_view abbr);

// The state of a county; any failure is "county <code> is not in this pack".
Result<std::string> county_state(sqlite3* db, std::string_view county_code);

// Most populous towns with a latitude; `condition` is one of the fixed texts
// "state = ?1" or "county_fips = ?1", never data.
Result<std::vector<Town>> cities_query(sqlite3* db, std::string_view condition, std::string_view param,
                                       std::int64_t limit);
// The towns of a county's detail and cover zoom maps (at most ten).
Result<std::vector<MapTown>> detail_towns(sqlite3* db, std::string_view county_id);
// A city of the state by name, exact names first; none on any failure.
std::optional<RowObject> city_by_name(sqlite3* db, std::string_view abbr, std::string_view name);
Town capital_town(std::string_view abbr, const RowObject& row);

// The first row whose "fips" is a string equal to the id.
const RowObject* find_county_row(const Json& rows, std::string_view id);
// One JSON value with only blanks around it.
std::optional<Json> parse_json_text(std::string_view text);
std::string_view default_year();
// Non-overlapping separators, left to right, become ", ".
std::string comma_for_dash(std::string_view text, std::string_view separator);

// Reading row values: a text column as text (else empty), a number as a double.
std::string text_of(const Json& row, std::string_view key);
std::optional<double> number_of(const Json& row, std::string_view key);

// Per-county tables keyed by the row's "fips" text (a later row wins).
using TextMap = std::unordered_map<std::string, std::string>;
using ScoreMap = std::unordered_map<std::string, std::optional<double>>;
TextMap county_full_names(const Json& rows);
TextMap county_names(const Json& rows);
ScoreMap county_scores(const Json& rows);
// Grade band colour of each county's score ("#D8CFBD" without one).
TextMap county_grade_colours(const Json& rows);
std::vector<CountyScore> scored_counties(const ScoreMap& scores);
// How many of the ids have a county shape in the given shapes.
std::size_t counties_on_map(const MapShapes& shapes, const TextMap& ids);
// The numbers of one column, in row order.
std::vector<double> metric_values(const Json& rows, std::string_view column);

// The lookups the writers receive.
ColourFn colour_lookup(TextMap colours);
ScoreFn score_lookup(const ScoreMap& scores);
LabelFn label_lookup(const TextMap& labels);

Json placed_town_objects(const std::vector<TownLabel>& towns);

// Whether a county id has one of the forms of the embedded topologies (four
// or five digits, or a capital letter and eight digits), so that it is safe
// in a file name.
bool is_county_id_form(std::string_view id);

}  // namespace qv::guides
