/*
 * Reads figures, towns and county rows from a SQLite database and turns them into the values, maps
 * and lookups a guide is built from. Part of the code runs SQL with bound text parameters, giving
 * JSON rows or one strict integer; the rest works on JSON rows already fetched. Lenient field
 * readers join the two: a missing or wrongly typed field becomes an empty value, not an error. The
 * county maps are keyed by the fips field, so maps made from the same rows can be matched by id.
 */
#include "qv/guides/guide/queries.hpp"

#include <cmath>

#include "qv/utf8.hpp"

namespace qv::guides {
namespace {

// The views point into params, which must outlive every use of the result.
std::vector<std::string_view> views(const std::vector<std::string>& params) {
    return {params.begin(), params.end()};
}

}  // namespace

Result<Json> query_json_rows(sqlite3* db, std::string_view sql, const std::vector<std::string>& params) {
    return query_rows_bound(db, sql, views(params));
}

// Binds, steps once and reads column 0 of the first row; later rows are ignored, and the statement
// is not reset afterwards.
Result<std::int64_t> read_integer(sqlite3* db, sqlite3_stmt* st, const std::vector<std::string>& params) {
    if (auto bound = bind_texts(db, st, views(params)); !bound) return std::unexpected(bound.error());
    const int rc = sqlite3_step(st);
    // An empty result is no SQLite error, so it gets its own message before db_error is consulted.
    if (rc == SQLITE_DONE) return fail("query returned no rows");
    if (rc != SQLITE_ROW) return std::unexpected(db_error(db));
    if (sqlite3_column_count(st) < 1) return fail("invalid column index 0");
    // Checked before reading because sqlite3_column_int64 converts silently: NULL or the text
    // "abc" would come back as 0, and 3.7 as 3.
    if (sqlite3_column_type(st, 0) != SQLITE_INTEGER) {
        const char* name = sqlite3_column_name(st, 0);
        return fail(std::string("invalid column type at index 0, name ") + (name ? name : "") + ": not an integer");
    }
    return static_cast<std::int64_t>(sqlite3_column_int64(st, 0));
}

namespace {
Result<std::int64_t> single_integer(sqlite3* db, std::string_view sql, const std::vector<std::string>& params) {
    auto st = prepare(db, sql);
    if (!st) return std::unexpected(st.error());
    return read_integer(db, st->get(), params);
}
}  // namespace

Result<std::int64_t> count_scored_states(sqlite3* db) {
    return single_integer(db, "SELECT COUNT(*) FROM states WHERE ondrel_score IS NOT NULL", {});
}

// Ties share a rank and leave a gap: scores 9, 8, 8, 7 rank 1, 2, 2, 4. The abbr filter stays
// outside the inner query, since inside it the state would be ranked alone and come first. A state
// without a score gives the "no rows" error.
Result<std::int64_t> rank_of_state(sqlite3* db, std::string_view abbr) {
    return single_integer(db,
                          "SELECT r FROM (SELECT abbr, RANK() OVER (ORDER BY ondrel_score DESC) r FROM states "
                          "WHERE ondrel_score IS NOT NULL) WHERE abbr = ?1",
                          {std::string(abbr)});
}

// With state_id "06" the pattern is 'county:06%', which takes in 'county:06037'. An empty state_id
// switches that half off, because 'county:%' would match the counties of every state. Rows whose
// status is NULL drop out too, as the comparison is then not true.
Result<std::int64_t> count_rule_sources(sqlite3* db, std::string_view state_id, std::string_view abbr) {
    return single_integer(db,
                          "SELECT COUNT(DISTINCT source_url) FROM zoning WHERE COALESCE(source_url, '') != '' "
                          "AND status != 'unknown'\n"
                          "               AND ((?1 != '' AND jurisdiction LIKE 'county:' || ?1 || '%') OR "
                          "jurisdiction = 'state:' || ?2)",
                          {std::string(state_id), std::string(abbr)});
}

Result<std::string> county_state(sqlite3* db, std::string_view county_code) {
    // Gives each failure below the same headline and passes the actual reason along as the cause.
    auto missing = [&](const std::string& cause) {
        return fail("county " + std::string(county_code) + " is not in this pack", cause);
    };
    auto st = prepare(db, "SELECT state FROM counties WHERE fips = ?1");
    if (!st) return missing(st.error().message);
    sqlite3_stmt* s = st->get();
    const std::string_view code[] = {county_code};
    if (auto bound = bind_texts(db, s, code); !bound) return missing(bound.error().message);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return missing("query returned no rows");
    if (rc != SQLITE_ROW) return missing(db_error(db).message);
    if (sqlite3_column_type(s, 0) != SQLITE_TEXT) return missing("the state is not text");
    // The text is fetched before its byte count, so the count is that of the UTF-8 form. SQLite
    // owns the buffer and may drop it once the statement moves on or ends, hence the copy on
    // return.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    std::string_view text(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    if (!is_valid_utf8(text)) return missing("the state is not valid UTF-8");
    return std::string(text);
}

std::string text_of(const Json& row, std::string_view key) {
    if (!row.is_object()) return {};
    auto it = row.find(key);
    if (it == row.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

std::optional<double> number_of(const Json& row, std::string_view key) {
    if (!row.is_object()) return std::nullopt;
    auto it = row.find(key);
    if (it == row.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

namespace {
double number_or_zero(const Json& row, std::string_view key) { return number_of(row, key).value_or(0); }
}  // namespace

// The condition becomes part of the WHERE text, with param as its ?1. AND binds tighter than OR,
// so a condition with a top-level OR needs its own brackets, or the lat test would cover only its
// last part. Cities without a population count as 0 and sort last.
Result<std::vector<Town>> cities_query(sqlite3* db, std::string_view condition, std::string_view param,
                                       std::int64_t limit) {
    const std::string sql = "SELECT name, lat, lng, COALESCE(population, 0) AS population FROM cities WHERE " +
                            std::string(condition) + " AND lat IS NOT NULL ORDER BY population DESC LIMIT " +
                            std::to_string(limit);
    auto rows = query_json_rows(db, sql, {std::string(param)});
    if (!rows) return std::unexpected(rows.error());
    std::vector<Town> towns;
    towns.reserve(rows->size());
    for (const Json& r : *rows) {
        towns.push_back({text_of(r, "name"), number_or_zero(r, "lat"), number_or_zero(r, "lng"),
                         number_or_zero(r, "population")});
    }
    return towns;
}

// A NULL population sorts lowest in SQLite, so it comes last here, and number_or_zero then makes
// it 0.
Result<std::vector<MapTown>> detail_towns(sqlite3* db, std::string_view county_id) {
    auto rows = query_json_rows(db,
                                "SELECT name, population, lat, lng FROM cities WHERE county_fips = ?1 AND lat IS "
                                "NOT NULL ORDER BY population DESC LIMIT 10",
                                {std::string(county_id)});
    if (!rows) return std::unexpected(rows.error());
    std::vector<MapTown> towns;
    towns.reserve(rows->size());
    for (const Json& r : *rows) {
        towns.push_back({text_of(r, "name"), number_or_zero(r, "population"), number_or_zero(r, "lat"),
                         number_or_zero(r, "lng")});
    }
    return towns;
}

// Accepts the name itself or the name followed by a hyphen or space: "Butte" finds "Butte-Silver
// Bow" but not "Buttes". The first sort key is 1 for an exact match, which therefore beats a more
// populous longer name. A failed query and no match both give nullopt.
std::optional<RowObject> city_by_name(sqlite3* db, std::string_view abbr, std::string_view name) {
    auto rows = query_json_rows(db,
                                "SELECT name, lat, lng, COALESCE(population, 0) AS population FROM cities WHERE "
                                "state = ?1 AND (name = ?2 OR name LIKE ?2 || '-%' OR name LIKE ?2 || ' %') AND lat "
                                "IS NOT NULL ORDER BY (name = ?2) DESC, population DESC LIMIT 1",
                                {std::string(abbr), std::string(name)});
    if (!rows || rows->empty()) return std::nullopt;
    return std::move((*rows)[0]);
}

Town capital_town(std::string_view abbr, const RowObject& row) {
    return {std::string(state_capital(abbr).value_or("")), number_or_zero(row, "lat"), number_or_zero(row, "lng"), 0};
}

// The result points into rows, so it holds only while rows is alive and unchanged.
const RowObject* find_county_row(const Json& rows, std::string_view id) {
    if (!rows.is_array()) return nullptr;
    for (const Json& r : rows) {
        if (!r.is_object()) continue;
        auto it = r.find("fips");
        if (it != r.end() && it->is_string() && it->get_ref<const std::string&>() == id) return &r;
    }
    return nullptr;
}

// Parsing runs with exceptions off, so bad text yields a discarded value, reported as nullopt. The
// text "null" is valid and gives a JSON null instead.
std::optional<Json> parse_json_text(std::string_view text) {
    Json v = Json::parse(text.begin(), text.end(), nullptr, false);
    if (v.is_discarded()) return std::nullopt;
    return v;
}

std::string_view default_year() { return "2026"; }

std::string comma_for_dash(std::string_view text, std::string_view separator) {
    // An empty separator would be found at every position without moving pos forward, and the loop
    // would not end.
    if (separator.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = text.find(separator, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out += ", ";
        pos = hit + separator.size();
    }
    out.append(text.substr(pos));
    return out;
}

namespace {
// The mapped type follows from what value returns, so one helper serves both texts and optional
// scores. A later row with the same fips replaces the earlier one; rows without a fips string
// share the empty key.
template <class F>
auto build_map(const Json& rows, F value) {
    std::unordered_map<std::string, decltype(value(rows))> map;
    map.reserve(rows.size());
    for (const Json& r : rows) map.insert_or_assign(text_of(r, "fips"), value(r));
    return map;
}
}  // namespace

TextMap county_full_names(const Json& rows) {
    return build_map(rows, [](const Json& r) { return text_of(r, "full_name"); });
}
TextMap county_names(const Json& rows) {
    return build_map(rows, [](const Json& r) { return text_of(r, "name"); });
}
// A county without a score stays in the map as nullopt; scored_counties leaves it out later.
ScoreMap county_scores(const Json& rows) {
    return build_map(rows, [](const Json& r) { return number_of(r, "score_overall"); });
}
TextMap county_grade_colours(const Json& rows) {
    return build_map(rows, [](const Json& r) { return grade_band_colour(number_of(r, "score_overall")); });
}

std::vector<CountyScore> scored_counties(const ScoreMap& scores) {
    std::vector<CountyScore> out;
    for (const auto& [code, score] : scores) {
        if (score) out.push_back({code, *score});
    }
    return out;
}

std::size_t counties_on_map(const MapShapes& shapes, const TextMap& ids) {
    std::size_t n = 0;
    for (const auto& entry : ids) n += shapes.counties.contains(entry.first) ? 1 : 0;
    return n;
}

std::vector<double> metric_values(const Json& rows, std::string_view column) {
    std::vector<double> out;
    for (const Json& r : rows) {
        if (auto v = number_of(r, column)) out.push_back(*v);
    }
    return out;
}

// The returned function owns the colours, so it may outlive the map it was made from.
ColourFn colour_lookup(TextMap colours) {
    return [colours = std::move(colours)](const std::string& id) -> std::string {
        auto it = colours.find(id);
        return it == colours.end() ? std::string("#efe9dc") : it->second;
    };
}

// Captures by reference, unlike colour_lookup: the score map must outlive the returned function.
// An unknown id and a county without a score look the same to the caller.
ScoreFn score_lookup(const ScoreMap& scores) {
    return [&scores](const std::string& id) -> std::optional<double> {
        auto it = scores.find(id);
        return it == scores.end() ? std::nullopt : it->second;
    };
}

LabelFn label_lookup(const TextMap& labels) {
    return [&labels](const std::string& id) -> std::optional<std::string> {
        auto it = labels.find(id);
        if (it == labels.end()) return std::nullopt;
        return it->second;
    };
}

Json placed_town_objects(const std::vector<TownLabel>& towns) {
    auto finite = [](double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); };
    Json out = Json::array();
    for (const TownLabel& t : towns) {
        out.push_back({{"name", t.name}, {"population", finite(t.population)}, {"x", finite(t.x)}, {"y", finite(t.y)}});
    }
    return out;
}

// Two forms pass: four or five digits, such as "6037", or a capital letter and eight digits, such
// as "E06000001". Whether the county exists is not checked.
bool is_county_id_form(std::string_view id) {
    auto digits = [](std::string_view s) {
        for (char c : s) {
            if (c < '0' || c > '9') return false;
        }
        return true;
    };
    if (id.size() == 4 || id.size() == 5) return digits(id);
    if (id.size() == 9) return id[0] >= 'A' && id[0] <= 'Z' && digits(id.substr(1));
    return false;
}

}  // namespace qv::guides
