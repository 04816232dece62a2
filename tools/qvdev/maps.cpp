#include "maps.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iostream>
#include <map>
#include <optional>

#include "qv/guides/edition.hpp"
#include "qv/guides/cover/above.hpp"
#include "qv/guides/cover/covers.hpp"
#include "qv/guides/geo/detail.hpp"
#include "qv/guides/geo/maps.hpp"
#include "qv/guides/imagery.hpp"
#include "qv/guides/geo/projection.hpp"
#include "qv/guides/geo/svg.hpp"
#include "qv/rows.hpp"
#include "qv/sqlite.hpp"

namespace qvdev {

const char* const kMapsUsage =
    "  qvdev project EDITION LON LAT                   projected x and y on the map canvas\n"
    "  qvdev map-svg [--edition E] locator STATE WIDTH\n"
    "  qvdev map-svg [--edition E] mini COUNTY SIZE FILL\n"
    "  qvdev map-svg [--edition E] focus STATE COUNTY WIDTH\n"
    "  qvdev map-svg [--edition E] score-focus STATE WIDTH  (colours from the free pack)\n"
    "  qvdev map-svg [--edition E] detail|cover-zoom|county-cover|above-county STATE COUNTY WIDTH\n"
    "  qvdev map-svg [--edition E] state-cover|above-state|county-art STATE WIDTH\n"
    "  the last seven draw from the free pack's towns and scores; QV_IMAGERY names the satellite pictures\n"
    "  EDITION is one of US CA AU UK NZ PT IE MX JP ZA FR IT; map-svg draws the US by default\n";

namespace {

int usage_error(const std::string& message) {
    std::cerr << "qvdev: " << message << "\n" << kMapsUsage;
    return 2;
}

// The edition code must be one of the twelve: a typo should not silently draw
// the United States.
bool use_edition(const std::string& code) {
    if (qv::guides::edition_code(qv::guides::edition_from_code(code)) != code) return false;
    qv::guides::set_thread_edition(code);
    return true;
}

std::optional<double> number(const std::string& text) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> width(const std::string& text) {
    auto w = number(text);
    if (!w || *w <= 0) return std::nullopt;
    return w;
}

int print(const qv::Result<std::string>& svg) {
    if (!svg) {
        std::cerr << "qvdev: " << svg.error().message << "\n";
        return 1;
    }
    std::cout << *svg << "\n";
    return 0;
}

// The free pack's rows that the art needs. Without a pack every county has
// no score and there are no towns: the pictures are still drawn.
class FreePack {
public:
    FreePack() {
        const std::string path = QVDEV_FREE_PACK;
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
        db_ = qv::Db(raw);
        if (rc != SQLITE_OK) {
            std::cerr << "qvdev: no free pack at " << path << ": no scores and no towns\n";
            db_ = qv::Db(nullptr);
        }
    }

    qv::Json rows(std::string_view sql, std::initializer_list<std::string_view> values) const {
        if (!db_) return qv::Json::array();
        auto rows = qv::query_rows_bound(db_.get(), sql, values);
        if (!rows) {
            std::cerr << "qvdev: cannot read the free pack: " << rows.error().describe() << "\n";
            return qv::Json::array();
        }
        return *rows;
    }

    // County id to score and name, for the counties of one state.
    void load_counties(const std::string& state_id) {
        for (const auto& row : rows("SELECT fips, name, score_overall FROM counties WHERE substr(fips, 1, length(?1)) = ?1",
                                    {state_id})) {
            if (!row["fips"].is_string()) continue;
            const std::string fips = row["fips"].get<std::string>();
            if (row["score_overall"].is_number()) scores[fips] = row["score_overall"].get<double>();
            if (row["name"].is_string()) names[fips] = row["name"].get<std::string>();
        }
    }

    std::optional<double> score(const std::string& id) const {
        auto found = scores.find(id);
        return found == scores.end() ? std::nullopt : std::optional<double>(found->second);
    }

    std::string abbreviation(const std::string& state_id) const {
        auto found = rows("SELECT abbr FROM states WHERE fips = ?1", {state_id});
        if (found.empty() || !found[0]["abbr"].is_string()) return {};
        return found[0]["abbr"].get<std::string>();
    }

    // Towns with a position, by falling population.
    std::vector<qv::guides::Town> towns(std::string_view column, const std::string& value, int limit) const {
        std::vector<qv::guides::Town> out;
        std::string sql = "SELECT name, lat, lng, COALESCE(population, 0) AS population FROM cities WHERE " +
                          std::string(column) +
                          " = ?1 AND lat IS NOT NULL AND lng IS NOT NULL ORDER BY population DESC, name LIMIT " +
                          std::to_string(limit);
        for (const auto& row : rows(sql, {value})) {
            if (!row["name"].is_string() || !row["lat"].is_number() || !row["lng"].is_number()) continue;
            out.push_back({row["name"].get<std::string>(), row["lat"].get<double>(), row["lng"].get<double>(),
                           row["population"].is_number() ? row["population"].get<double>() : 0});
        }
        return out;
    }

    std::optional<qv::guides::Capital> capital(const std::string& abbr) const {
        auto name = qv::guides::state_capital(abbr);
        if (!name) return std::nullopt;
        auto found = rows("SELECT name, lat, lng FROM cities WHERE state = ?1 AND name = ?2 AND lat IS NOT NULL "
                          "AND lng IS NOT NULL ORDER BY population DESC LIMIT 1",
                          {abbr, *name});
        if (found.empty()) return std::nullopt;
        return qv::guides::Capital{std::string(*name), found[0]["lat"].get<double>(), found[0]["lng"].get<double>()};
    }

    // Scored counties, best first; equal scores by id.
    std::vector<std::string> ranked() const {
        std::vector<std::pair<std::string, double>> scored(scores.begin(), scores.end());
        std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        std::vector<std::string> ids;
        for (const auto& [id, score] : scored) ids.push_back(id);
        return ids;
    }

    std::map<std::string, double> scores;
    std::map<std::string, std::string> names;

private:
    qv::Db db_{nullptr};
};

std::vector<qv::guides::MapTown> map_towns(const std::vector<qv::guides::Town>& towns) {
    std::vector<qv::guides::MapTown> out;
    for (const auto& t : towns) out.push_back({t.name, t.population, t.lat, t.lng});
    return out;
}

int print_art(const qv::Result<std::optional<std::string>>& svg, const std::string& what) {
    if (!svg) return print(std::unexpected(svg.error()));
    if (!*svg) {
        std::cerr << "qvdev: " << what << " is not in the topology: no picture\n";
        return 1;
    }
    std::cout << **svg << "\n";
    return 0;
}

}  // namespace

int project_command(const std::vector<std::string>& args) {
    if (args.size() != 3) return usage_error("project takes EDITION LON LAT");
    if (!use_edition(args[0])) return usage_error("unknown edition " + args[0]);
    auto lon = number(args[1]);
    auto lat = number(args[2]);
    if (!lon || !lat) return usage_error("LON and LAT must be numbers in degrees");
    auto p = qv::guides::project_point(*lon, *lat);
    std::cout << qv::guides::shortest(p.x) << " " << qv::guides::shortest(p.y) << "\n";
    return 0;
}

namespace {

int art_command(const std::string& kind, const std::vector<std::string>& args) {
    static const std::map<std::string, bool> kinds{
        {"detail", true},       {"cover-zoom", true},  {"county-cover", true}, {"above-county", true},
        {"state-cover", false}, {"above-state", false}, {"county-art", false},
    };
    auto found = kinds.find(kind);
    if (found == kinds.end()) return usage_error("unknown kind of map " + kind);
    const bool needs_county = found->second;
    if (args.size() != (needs_county ? 4u : 3u)) {
        return usage_error("map-svg " + kind + (needs_county ? " takes STATE COUNTY WIDTH" : " takes STATE WIDTH"));
    }
    auto w = width(args.back());
    if (!w) return usage_error("WIDTH must be a positive number");
    const std::string& state = args[1];
    const std::string county = needs_county ? args[2] : std::string();

    FreePack pack;
    pack.load_counties(state);
    const std::string abbr = pack.abbreviation(state);
    qv::guides::ScoreFn score = [&](const std::string& id) { return pack.score(id); };
    qv::guides::ColourFn colour = [&](const std::string& id) { return qv::guides::grade_band_colour(pack.score(id)); };

    if (kind == "detail") {
        auto map = qv::guides::county_detail(county, colour, map_towns(pack.towns("county_fips", county, 10)), *w);
        if (!map) return print(std::unexpected(map.error()));
        if (!*map) return print_art(std::optional<std::string>(), "county " + county);
        std::cerr << "aspect " << qv::guides::shortest((*map)->aspect) << "\n";
        for (const auto& t : (*map)->towns) {
            std::cerr << t.name << " " << qv::guides::fixed(t.x, 3) << " " << qv::guides::fixed(t.y, 3) << "\n";
        }
        std::cout << (*map)->svg << "\n";
        return 0;
    }
    if (kind == "cover-zoom") {
        return print_art(qv::guides::cover_zoom_svg(state, county, colour,
                                                    map_towns(pack.towns("county_fips", county, 10)), *w,
                                                    *w * 330 / 520),
                         "state " + state + " or county " + county);
    }
    if (kind == "state-cover") {
        auto cover = qv::guides::state_cover_svg(state, score, pack.capital(abbr), *w);
        if (!cover) return print(std::unexpected(cover.error()));
        return print_art(*cover ? std::optional<std::string>((*cover)->svg) : std::nullopt, "state " + state);
    }
    if (kind == "county-cover") {
        return print_art(qv::guides::county_cover_svg(state, county, score, pack.towns("county_fips", county, 12),
                                                      qv::guides::load_imagery("c-" + county), *w),
                         "state " + state + " or county " + county);
    }
    if (kind == "above-county" || kind == "above-state") {
        const bool by_county = kind == "above-county";
        auto towns = by_county ? pack.towns("county_fips", county, 30) : pack.towns("state", abbr, 40);
        auto imagery = qv::guides::load_imagery(by_county ? "c-" + county : "s-" + abbr);
        return print_art(qv::guides::above_view_svg(state,
                                                    by_county ? std::optional<std::string_view>(county) : std::nullopt,
                                                    score, towns, pack.ranked(), imagery, *w),
                         by_county ? "county " + county : "state " + state);
    }
    qv::guides::LabelFn label = [&](const std::string& id) {
        auto name = pack.names.find(id);
        return name == pack.names.end() ? std::nullopt : std::optional<std::string>(name->second);
    };
    auto art = qv::guides::county_art_svg(state, score, label, *w);
    if (!art) return print(std::unexpected(art.error()));
    if (*art) std::cerr << ((*art)->landscape ? "landscape\n" : "portrait\n");
    return print_art(*art ? std::optional<std::string>((*art)->svg) : std::nullopt, "state " + state);
}

}  // namespace

int map_svg_command(const std::vector<std::string>& all) {
    std::vector<std::string> args = all;
    if (args.size() >= 2 && args[0] == "--edition") {
        if (!use_edition(args[1])) return usage_error("unknown edition " + args[1]);
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty()) return usage_error("map-svg needs a kind of map");
    const std::string kind = args[0];
    if (kind == "locator") {
        if (args.size() != 3) return usage_error("map-svg locator takes STATE WIDTH");
        auto w = width(args[2]);
        if (!w) return usage_error("WIDTH must be a positive number");
        return print(qv::guides::us_locator_svg(args[1], *w));
    }
    if (kind == "mini") {
        if (args.size() != 4) return usage_error("map-svg mini takes COUNTY SIZE FILL");
        auto size = width(args[2]);
        if (!size) return usage_error("SIZE must be a positive number");
        auto svg = qv::guides::county_mini_map_svg(args[1], *size, args[3]);
        if (svg && svg->empty()) {
            std::cerr << "qvdev: county " << args[1] << " is not in the topology: no picture\n";
            return 1;
        }
        return print(svg);
    }
    if (kind == "focus") {
        if (args.size() != 4) return usage_error("map-svg focus takes STATE COUNTY WIDTH");
        auto w = width(args[3]);
        if (!w) return usage_error("WIDTH must be a positive number");
        return print(qv::guides::focus_map_svg(args[1], args[2], *w));
    }
    if (kind == "score-focus") {
        if (args.size() != 3) return usage_error("map-svg score-focus takes STATE WIDTH");
        auto w = width(args[2]);
        if (!w) return usage_error("WIDTH must be a positive number");
        FreePack pack;
        pack.load_counties(args[1]);
        qv::guides::ColourFn colour = [&](const std::string& id) {
            return qv::guides::grade_band_colour(pack.score(id));
        };
        return print(qv::guides::score_focus_svg(args[1], colour, std::nullopt, *w));
    }
    return art_command(kind, args);
}

}  // namespace qvdev
