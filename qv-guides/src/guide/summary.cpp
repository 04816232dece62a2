/*
 * Turns county rows into the numbers and colours of a summary: ten factor scores per row, medians
 * across rows, map colours per metric and the sources that apply. The ten slots have one fixed
 * order shared by the names, the breakdown and the medians, so a change to one needs the same
 * change in the others. Missing input stays an empty slot or a neutral colour instead of counting
 * as a low score. Medians take the upper middle value when the count is even.
 */
#include "qv/guides/guide/summary.hpp"

#include <algorithm>
#include <cmath>

#include "qv/guides/geo/svg.hpp"
#include "qv/guides/ordering.hpp"

namespace qv::guides {

const std::array<std::string_view, 10> kFactorNames = {
    "Building rules", "Land cost",         "Water",     "Soil and growing season",  "Weather",
    "Natural disasters", "Pollution",      "Solar power", "Cost of living and taxes", "Remote but reachable"};

double round_tenth(double x) { return std::round(10 * x) / 10; }

namespace {
double clamp10(double x) { return std::min(std::max(0.0, x), 10.0); }
}  // namespace

ScoreBreakdown score_breakdown(const Json& row) {
    ScoreBreakdown b;
    b[0] = number_of(row, "score_zoning");
    b[1] = number_of(row, "score_land");
    b[2] = number_of(row, "score_water");
    // Each freezing month costs 1.6 points: 3 months give 10 - 4.8 = 5.2, and from 6.25 months on
    // the score is 0.
    if (auto f = number_of(row, "freeze_months")) b[3] = round_tenth(clamp10(10 - 1.6 * *f));
    auto h = number_of(row, "temp_max_f");
    auto l = number_of(row, "temp_min_f");
    if (h && l) {
        // Heat counts above 85. Cold counts below 32 and once more below 15, so the loss per
        // degree doubles there. A high of 90 and a low of 10 give 10 - 3 - 4.4 - 1 = 1.6.
        const double heat = std::max(*h - 85, 0.0);
        double v = 10 - 0.6 * heat;
        v -= 0.2 * std::max(32 - *l, 0.0);
        v -= 0.2 * std::max(15 - *l, 0.0);
        b[4] = round_tenth(clamp10(v));
    }
    b[5] = number_of(row, "score_hazard");
    b[6] = number_of(row, "score_pollution");
    b[7] = number_of(row, "score_solar");
    b[8] = number_of(row, "score_tax");
    // Zero has no logarithm, so such a row leaves the slot empty.
    if (auto d = number_of(row, "pop_density"); d && *d > 0) {
        // The score falls 6 points per tenfold step away from its peak: a density of 30 gives 10,
        // while 3 and 300 both give 4. At 0.5 or less it is 0.
        const double L = std::log10(std::max(*d, 0.5));
        b[9] = round_tenth(clamp10(10 - 6 * std::abs(L - 1.4771212547196624)));
    }
    return b;
}

// Covers the slots from first up to but not including last, so result 0 belongs to slot first. A
// factor without values keeps its place as nullopt, or the later ones would shift.
Result<std::vector<std::optional<double>>> factor_medians(const std::vector<ScoreBreakdown>& breakdowns,
                                                         std::size_t first, std::size_t last) {
    std::vector<std::optional<double>> out;
    last = std::min<std::size_t>(last, 10);
    for (std::size_t i = first; i < last; ++i) {
        std::vector<double> values;
        for (const auto& b : breakdowns) {
            if (b[i]) values.push_back(*b[i]);
        }
        if (values.empty()) {
            out.push_back(std::nullopt);
            continue;
        }
        if (auto sorted = sort_values_ascending(values); !sorted) return std::unexpected(sorted.error());
        // Index size / 2 needs the sorted order: of 2, 4, 6, 8 it picks 6.
        out.push_back(round_tenth(values[values.size() / 2]));
    }
    return out;
}

// Names go by position from the first one, so the values must start at slot 0.
Json factor_entries(const std::vector<std::optional<double>>& values) {
    Json out = Json::array();
    for (std::size_t i = 0; i < std::min(values.size(), kFactorNames.size()); ++i) {
        const auto& v = values[i];
        out.push_back({{"name", kFactorNames[i]}, {"value", v && std::isfinite(*v) ? Json(*v) : Json(nullptr)}});
    }
    return out;
}

Json grade_band_entries() {
    Json out = Json::array();
    for (const GradeBand& b : kGradeBands) {
        // The letter becomes a string because the JSON library stores a plain char as a number.
        out.push_back({{"colour", b.colour}, {"from", b.lower}, {"grade", std::string(1, b.letter)}, {"to", b.upper}});
    }
    return out;
}

Json grade_ink_object() {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kInk = {{
        {"F", "#C8553D"}, {"D", "#E07A3F"}, {"C", "#C99A2E"}, {"B", "#6E9E52"}, {"A", "#2F7A45"}}};
    Json out = Json::object();
    for (const auto& [grade, ink] : kInk) out[std::string(grade)] = ink;
    return out;
}

// Editions not named in a test keep cost per acre and population density. The flag in each entry
// tells metric_colour_map whether high values belong at the top of the ramp.
std::array<StateMetric, 6> state_metrics(Edition e) {
    using enum Edition;
    std::string_view land = "land_cost_per_acre";
    if (e == UK || e == MX || e == IT) land = "home_value";
    if (e == NZ || e == IE || e == JP) land = "rent_median";
    if (e == PT || e == FR) land = "rent_m2";
    std::string_view hazard = "pop_density";
    if (e == US || e == AU) hazard = "disasters_10y";
    if (e == CA) hazard = "fire_burned_pct";
    const StateMetric fifth = e == US ? StateMetric{"pfas", "pfas_map", false}
                                      : StateMetric{"sun", "solar_kwh_m2_day", true};
    return {{{"score", "score_overall", true},
             {"land", land, false},
             {"rain", "rainfall_in", true},
             {"hazard", hazard, false},
             fifth,
             {"winter", "temp_min_f", true}}};
}

Result<TextMap> metric_colour_map(const Json& rows, const StateMetric& metric) {
    std::vector<double> values = metric_values(rows, metric.column);
    if (auto sorted = sort_values_ascending(values); !sorted) return std::unexpected(sorted.error());
    const std::size_t n = values.size();
    TextMap map;
    map.reserve(rows.size());
    for (const Json& r : rows) {
        std::string colour = "#efe9dc";
        if (auto v = number_of(r, metric.column)) {
            // A lone value has no rank to compare, and n - 1 would be a zero divisor below.
            if (n < 2) {
                colour = ramp_colour(0.6);
            } else {
                // Colours go by rank, not size, so one extreme value cannot flatten the rest. With
                // 10, 20, 20, 40 both 20s have one smaller value, giving t = 1/3, and 40 gives 1;
                // when lower is better these become 2/3 and 0.
                const auto p = static_cast<double>(std::lower_bound(values.begin(), values.end(), *v) - values.begin());
                double t = p / static_cast<double>(n - 1);
                if (!metric.higher_is_better) t = 1 - t;
                colour = ramp_colour(t);
            }
        }
        map.insert_or_assign(text_of(r, "fips"), std::move(colour));
    }
    return map;
}

}  // namespace qv::guides

namespace qv::guides {
namespace {

constexpr std::array<std::string_view, 69> kRegionCodes = {
    "bc", "ab", "sk", "mb", "on", "qc", "nb", "ns", "pe", "nl", "yt", "nt", "nu", "al", "ak", "az", "ar", "ca",
    "co", "ct", "de", "dc", "fl", "ga", "hi", "id", "il", "in", "ia", "ks", "ky", "la", "me", "md", "ma", "mi",
    "mn", "ms", "mo", "mt", "ne", "nv", "nh", "nj", "nm", "ny", "nc", "nd", "oh", "ok", "or", "pa", "ri", "sc",
    "sd", "tn", "tx", "ut", "vt", "va", "wa", "wv", "wi", "wy", "pr", "vi", "gu", "as", "mp"};

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Drops a source only when its id ties it elsewhere: for "TX" an id starting "tx-" stays and one
// starting "ca-" goes. A prefix outside kRegionCodes, such as "eu-", marks no region and is kept,
// as are rows without a text id.
bool keep_source(const Json& row, std::string_view abbr, bool nasa_power_used) {
    auto it = row.find("id");
    if (it == row.end() || !it->is_string()) return true;
    const std::string& id = it->get_ref<const std::string&>();
    if (id.size() < 4) return true;
    const bool lower2 = id[0] >= 'a' && id[0] <= 'z' && id[1] >= 'a' && id[1] <= 'z';
    if (lower2 && id[2] == '-') {
        const std::string_view prefix = std::string_view(id).substr(0, 2);
        if (std::find(kRegionCodes.begin(), kRegionCodes.end(), prefix) == kRegionCodes.end()) return true;
        return abbr.size() == 2 && lower_ascii(abbr[0]) == prefix[0] && lower_ascii(abbr[1]) == prefix[1];
    }
    if (id == "nasa-power") return nasa_power_used;
    return true;
}

}  // namespace

// Takes rows by value so that kept entries can be moved out, in their old order. One county with
// the climate source is enough to keep "nasa-power".
Json filter_sources(Json rows, std::string_view abbr, const Json& counties) {
    bool nasa = false;
    for (const Json& c : counties) {
        auto it = c.find("climate_source");
        if (it != c.end() && it->is_string() && it->get_ref<const std::string&>() == "nasa-power") {
            nasa = true;
            break;
        }
    }
    Json out = Json::array();
    for (Json& row : rows) {
        if (keep_source(row, abbr, nasa)) out.push_back(std::move(row));
    }
    return out;
}

Result<Json> national_median(sqlite3* db, std::string_view column) {
    const std::string name(column);
    sqlite3_stmt* raw = nullptr;
    const std::string sql = "SELECT " + name + " FROM counties WHERE " + name + " IS NOT NULL";
    // A column that cannot be queried, for instance because the table lacks it, counts as no
    // median and gives null. Errors while stepping through rows are returned as errors.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK || raw == nullptr) {
        sqlite3_finalize(raw);
        return Json(nullptr);
    }
    Stmt st(raw);
    std::vector<double> values;
    for (;;) {
        const int rc = sqlite3_step(raw);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) return std::unexpected(db_error(db));
        const int type = sqlite3_column_type(raw, 0);
        // Without this test sqlite3_column_double would turn stray text into 0 and shift the
        // median.
        if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
            return fail("invalid column type at index 0, name " + name + ": not a number");
        }
        values.push_back(sqlite3_column_double(raw, 0));
    }
    if (values.empty()) return Json(nullptr);
    if (auto sorted = sort_values_ascending(values); !sorted) return std::unexpected(sorted.error());
    const double m = values[values.size() / 2];
    return std::isfinite(m) ? Json(m) : Json(nullptr);
}

}  // namespace qv::guides
