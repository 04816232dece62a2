// Data commands over the open pack: states, counties, search, lists, map layers.
#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>

#include "qv/app/commands.hpp"
#include "qv/app/pack_store.hpp"
#include "qv/utf8.hpp"

namespace qv::app {
namespace {

sqlite3* conn(OpenPack& pack) { return pack.conn.get(); }

std::string without_percent(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c != '%') out += c;
    }
    return out;
}

// The fips of a map-layer row: text that is valid UTF-8, or the command fails.
Result<std::string> fips_of(sqlite3_stmt* st, std::size_t row) {
    if (sqlite3_column_type(st, 0) != SQLITE_TEXT) {
        return fail("invalid column type at index 0, name fips: row " + std::to_string(row) + " is not text");
    }
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    std::string_view text(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
    if (!is_valid_utf8(text)) {
        return fail("invalid column type at index 0, name fips: row " + std::to_string(row) + " is not valid UTF-8");
    }
    return std::string(text);
}

// Runs "SELECT fips, <expr> FROM counties" and hands each fips and value
// column to the callback.
template <class F>
Result<void> each_county_value(sqlite3* db, const std::string& expr, F&& on_row) {
    auto st = prepare(db, "SELECT fips, " + expr + " FROM counties");
    if (!st) return std::unexpected(st.error());
    for (std::size_t row = 1;; ++row) {
        const int rc = sqlite3_step(st->get());
        if (rc == SQLITE_DONE) return {};
        if (rc != SQLITE_ROW) return std::unexpected(db_error(db));
        auto fips = fips_of(st->get(), row);
        if (!fips) return std::unexpected(fips.error());
        on_row(std::move(*fips), st->get());
    }
}

Result<std::vector<std::string>> county_columns(sqlite3* db) {
    return query_texts(db, "SELECT name FROM pragma_table_info('counties')");
}

bool has_column(const std::vector<std::string>& columns, std::string_view name) {
    for (const auto& c : columns) {
        if (c == name) return true;
    }
    return false;
}

// A NULL list is unknown, not "no hazards": it stays null (and uncounted) so a
// pack without hazard data does not paint every county as hazard-free.
constexpr std::string_view kHazardsCount =
    "CASE WHEN hazards IS NULL THEN NULL WHEN hazards = '' THEN 0 "
    "ELSE length(hazards) - length(replace(hazards, ',', '')) + 1 END";

constexpr std::string_view kStateCountyColumns =
    "fips, name, full_name, population, pop_density, land_cost_per_acre, rainfall_in, temp_min_f, temp_max_f, "
    "disasters_10y, pfas_sites, lean, thow_status, composting_status, min_sq_ft, score_overall, settlement, rucc";

}  // namespace

std::string real_to_text(double value) {
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    if (std::isnan(value)) return "NaN";
    // Fixed notation without a precision is the shortest text that reads back
    // as the same double; DBL_MAX and the smallest subnormals fit in 400 bytes.
    std::array<char, 400> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
    if (ec != std::errc{}) return std::to_string(value);
    return std::string(buf.data(), end);
}

std::string quote_identifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

Result<Json> list_states(AppState& state) {
    return with_open_pack(state, [](OpenPack& pack) {
        return query_rows(conn(pack), "SELECT * FROM states WHERE fips != '' ORDER BY name");
    });
}

Result<Json> get_state(AppState& state, const std::string& abbr) {
    return with_open_pack(state, [&](OpenPack& pack) -> Result<Json> {
        sqlite3* db = conn(pack);
        auto detail = query_one(db, "SELECT * FROM states WHERE abbr = ?1", abbr);
        if (!detail) return detail;
        auto counties = query_rows_with_params(
            db,
            "SELECT " + std::string(kStateCountyColumns) +
                " FROM counties WHERE state = ?1 ORDER BY score_overall IS NULL, score_overall DESC",
            abbr);
        if (!counties) return counties;
        auto zoning =
            query_rows_with_params(db, "SELECT * FROM zoning WHERE jurisdiction = 'state:' || ?1 ORDER BY topic", abbr);
        if (!zoning) return zoning;
        (*detail)["counties"] = std::move(*counties);
        (*detail)["zoning"] = std::move(*zoning);
        return detail;
    });
}

Result<Json> get_county(AppState& state, const std::string& fips) {
    return with_open_pack(state, [&](OpenPack& pack) -> Result<Json> {
        sqlite3* db = conn(pack);
        auto detail = query_one(db, "SELECT * FROM counties WHERE fips = ?1", fips);
        if (!detail) return detail;
        const auto st = detail->find("state");
        const std::string state_abbr = st != detail->end() && st->is_string() ? st->get<std::string>() : "";

        struct Part {
            const char* key;
            std::string sql;
            bool with_state;
        };
        const Part parts[] = {
            {"zoning",
             "SELECT * FROM zoning WHERE jurisdiction IN ('county:' || ?1, 'state:' || ?2) "
             "ORDER BY jurisdiction LIKE 'state:%', topic",
             true},
            {"cities", "SELECT * FROM cities WHERE county_fips = ?1 ORDER BY population DESC", false},
            {"pfas", "SELECT name, kind, max_ppt FROM pfas_sites WHERE county_fips = ?1 ORDER BY max_ppt DESC", false},
            {"disasters", "SELECT year, kind, count FROM disasters WHERE county_fips = ?1 ORDER BY year DESC", false},
            {"elections", "SELECT * FROM elections WHERE county_fips = ?1 ORDER BY year DESC", false},
        };
        Json added = Json::object();
        for (const auto& part : parts) {
            auto rows = part.with_state ? query_rows_bound(db, part.sql, {fips, state_abbr})
                                        : query_rows_with_params(db, part.sql, fips);
            if (!rows) return rows;
            added[part.key] = std::move(*rows);
        }
        // The rank never fails the command: any problem is a null rank.
        Json rank = nullptr;
        auto ranked = query_rows_bound(db,
                                       "SELECT r FROM (SELECT fips, RANK() OVER (ORDER BY score_overall DESC) r "
                                       "FROM counties WHERE state = ?2 AND score_overall IS NOT NULL) WHERE fips = ?1",
                                       {fips, state_abbr});
        if (ranked && !ranked->empty() && (*ranked)[0]["r"].is_number_integer()) rank = (*ranked)[0]["r"];
        added["rank"] = std::move(rank);
        for (auto& [key, value] : added.items()) (*detail)[key] = std::move(value);
        return detail;
    });
}

Result<Json> search(AppState& state, const std::string& q) {
    const std::string t = trim_unicode_space(q);
    if (t.empty()) return Json::array();
    const std::string bare = without_percent(t);
    const std::string contains = "%" + bare + "%";
    const std::string prefix = bare + "%";
    return with_open_pack(state, [&](OpenPack& pack) {
        return query_rows_bound(
            conn(pack),
            "SELECT * FROM ("
            "SELECT 'state' AS kind, abbr AS id, name AS label, 'State' AS sub, 0 AS w FROM states "
            "WHERE (name LIKE ?1 OR abbr = upper(?3)) AND fips != '' "
            "UNION ALL "
            "SELECT 'county', fips, full_name, state, CASE WHEN name LIKE ?2 THEN 1 ELSE 2 END FROM counties "
            "WHERE full_name LIKE ?1 "
            "UNION ALL "
            "SELECT 'city', ci.county_fips, ci.name, co.name || ', ' || ci.state, 3 FROM cities ci "
            "JOIN counties co ON co.fips = ci.county_fips WHERE ci.name LIKE ?2"
            ") ORDER BY w, label LIMIT 20",
            {contains, prefix, t});
    });
}

Result<Json> list_systems(AppState& state) {
    return with_open_pack(state, [](OpenPack& pack) {
        return query_rows(conn(pack), "SELECT * FROM systems ORDER BY category, name");
    });
}

// Where the open pack's figures come from: the sources table, by name.
Result<Json> list_sources(AppState& state) {
    return with_open_pack(state, [](OpenPack& pack) {
        return query_rows(conn(pack), "SELECT * FROM sources ORDER BY name");
    });
}

Result<Json> zdop_stages(AppState& state) {
    return with_open_pack(state, [](OpenPack& pack) {
        return query_rows(conn(pack), "SELECT * FROM zdop_stages ORDER BY stage");
    });
}

Result<Json> county_metrics(AppState& state, const std::string& metric) {
    return with_open_pack(state, [&](OpenPack& pack) -> Result<Json> {
        sqlite3* db = conn(pack);
        auto columns = county_columns(db);
        if (!columns) return std::unexpected(columns.error());
        std::string expr;
        if (metric == "hazards_count") {
            expr = kHazardsCount;
        } else if (has_column(*columns, metric)) {
            expr = quote_identifier(metric);
        } else {
            return fail("unknown metric " + metric);
        }

        double lo = DBL_MAX;
        double hi = -DBL_MAX;
        Json values = Json::object();
        auto read = each_county_value(db, expr, [&](std::string fips, sqlite3_stmt* st) {
            Json v = nullptr;
            double counted = 0;
            bool count = false;
            switch (sqlite3_column_type(st, 1)) {
                case SQLITE_INTEGER:
                    counted = static_cast<double>(sqlite3_column_int64(st, 1));
                    count = true;
                    break;
                case SQLITE_FLOAT:
                    counted = sqlite3_column_double(st, 1);
                    count = true;
                    break;
                case SQLITE_TEXT: v = column_json(st, 1); break;
                default: break;
            }
            if (count) {
                v = std::isfinite(counted) ? Json(counted) : Json(nullptr);
                lo = std::min(lo, counted);
                hi = std::max(hi, counted);
            }
            values[std::move(fips)] = std::move(v);
        });
        if (!read) return std::unexpected(read.error());
        const auto bound = [](double v, double start) {
            return v == start || !std::isfinite(v) ? Json(nullptr) : Json(v);
        };
        return Json{{"max", bound(hi, -DBL_MAX)}, {"metric", metric}, {"min", bound(lo, DBL_MAX)},
                    {"values", std::move(values)}};
    });
}

Result<Json> county_categories(AppState& state, const std::string& field) {
    const std::string column = field == "politics" ? "lean" : field;
    return with_open_pack(state, [&](OpenPack& pack) -> Result<Json> {
        sqlite3* db = conn(pack);
        auto columns = county_columns(db);
        if (!columns) return std::unexpected(columns.error());
        if (!has_column(*columns, column)) return fail("unknown field " + column);

        Json values = Json::object();
        auto read = each_county_value(db, quote_identifier(column), [&](std::string fips, sqlite3_stmt* st) {
            Json v = nullptr;
            switch (sqlite3_column_type(st, 1)) {
                case SQLITE_TEXT: v = column_json(st, 1); break;
                case SQLITE_INTEGER: v = std::to_string(sqlite3_column_int64(st, 1)); break;
                case SQLITE_FLOAT: v = real_to_text(sqlite3_column_double(st, 1)); break;
                default: break;
            }
            values[std::move(fips)] = std::move(v);
        });
        if (!read) return std::unexpected(read.error());
        return Json{{"field", column}, {"values", std::move(values)}};
    });
}

}  // namespace qv::app
