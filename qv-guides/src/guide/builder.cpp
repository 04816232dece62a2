#include "qv/guides/guide/builder.hpp"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <string>
#include <unordered_map>

#include "qv/guides/cover/above.hpp"
#include "qv/guides/cover/covers.hpp"
#include "qv/guides/geo/detail.hpp"
#include "qv/guides/geo/maps.hpp"
#include "qv/guides/guide/links.hpp"
#include "qv/guides/guide/parts.hpp"
#include "qv/guides/guide/queries.hpp"
#include "qv/guides/guide/summary.hpp"
#include "qv/guides/icons.hpp"
#include "qv/guides/imagery.hpp"
#include "qv/guides/resources.hpp"
#include "qv/guides/sku.hpp"
#include "qv/utf8.hpp"

namespace qv::guides {
namespace {

using Clock = std::chrono::steady_clock;
using Groups = std::unordered_map<std::string, std::vector<Json>>;

constexpr std::array<std::string_view, 14> kMedianColumns = {
    "land_cost_per_acre", "rainfall_in", "home_value",  "income_median", "disasters_10y", "pfas_sites",   "score_overall",
    "pop_density",        "temp_min_f",  "temp_max_f",  "rent_median",   "temp_mean_f",   "freeze_months", "crime_violent"};

constexpr std::string_view kFocusBase = "maps/focus-base.svg";
constexpr double kStateAboveAspect = 0.617816091954023;
constexpr double kCountyAboveAspect = 0.6752873563218391;
constexpr double kCountyCoverAspect = 0.8563218390804598;
constexpr std::string_view kAttribution =
    "Imagery: Sentinel-2 cloudless 2016 by EOX (CC BY 4.0), modified Copernicus Sentinel data.";

std::string country_text(sqlite3* db) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE key = 'country'", -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return "US";
    }
    Stmt st(raw);
    if (!raw || sqlite3_step(raw) != SQLITE_ROW || sqlite3_column_type(raw, 0) != SQLITE_TEXT) return "US";
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    std::string text(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(raw, 0)));
    return is_valid_utf8(text) ? text : "US";
}

std::string state_area_id(const Json& state_row, std::string_view abbr) {
    auto it = state_row.find("fips");
    if (it != state_row.end() && it->is_string()) return it->get<std::string>();
    if (abbr.size() == 2) {
        if (abbr == "AS") return "60";
        if (abbr == "GU") return "66";
        if (abbr == "MP") return "69";
        if (abbr == "PR") return "72";
        if (abbr == "VI") return "78";
    }
    return {};
}

// Rows of one table carry the same columns: a pack whose table lacks one the
// guide indexes is malformed.
Result<void> require_columns(const Json& rows, std::string_view table, std::initializer_list<const char*> columns) {
    if (rows.empty()) return {};
    for (const char* c : columns) {
        if (!rows[0].contains(c)) {
            return fail("malformed pack: the " + std::string(table) + " table has no column " + c);
        }
    }
    return {};
}

Json take_group(Groups& groups, const std::string& key) {
    auto node = groups.extract(key);
    if (node.empty()) return Json::array();
    Json out = Json::array();
    for (Json& row : node.mapped()) out.push_back(std::move(row));
    return out;
}

VirtualFile text_file(std::string name, const std::string& text) {
    return {std::move(name), Bytes(text.begin(), text.end())};
}

// Adds the time since `since` to `sink` and restarts the clock.
struct Stopwatch {
    Clock::time_point start = Clock::now();
    double lap() {
        const auto now = Clock::now();
        const double s = std::chrono::duration<double>(now - start).count();
        start = now;
        return s;
    }
};

Result<GuideFiles> build(sqlite3* db, std::string_view code, GuideTimings& t) {
    Stopwatch total;
    double pictures = 0;
    double json_time = 0;
    // Runs one writer call, its time counted as pictures.
    auto draw = [&](auto&& f) {
        Stopwatch w;
        auto r = f();
        pictures += w.lap();
        return r;
    };

    // 1. Edition.
    const std::string country = country_text(db);
    set_thread_edition(country);
    const Edition edition = edition_from_code(country);

    // 2-3. Target and its state.
    auto target = parse_guide_sku(code);
    if (!target) return std::unexpected(target.error());
    const bool county_guide = target->kind == GuideTarget::Kind::County;
    const std::string focus = county_guide ? target->code : std::string();
    std::string abbr = target->code;
    if (county_guide) {
        auto st = county_state(db, focus);
        if (!st) return std::unexpected(st.error());
        abbr = std::move(*st);
    }

    // 4. State row.
    auto states = query_json_rows(db, "SELECT * FROM states WHERE abbr = ?1", {abbr});
    if (!states) return std::unexpected(states.error());
    if (states->empty()) return fail("state " + abbr + " is not in this pack");
    if (auto ok = require_columns(*states, "states", {"fips", "name"}); !ok) return std::unexpected(ok.error());
    Json state_row = std::move((*states)[0]);
    const std::string state_id = state_area_id(state_row, abbr);
    const std::string state_name = text_of(state_row, "name");

    // 5. County rows in county order.
    auto counties_r = query_json_rows(
        db, "SELECT * FROM counties WHERE state = ?1 ORDER BY score_overall IS NULL, score_overall DESC, name", {abbr});
    if (!counties_r) return std::unexpected(counties_r.error());
    Json counties = std::move(*counties_r);
    if (auto ok = require_columns(counties, "counties", {"fips", "name", "full_name"}); !ok) {
        return std::unexpected(ok.error());
    }
    const TextMap full_names = county_full_names(counties);

    // 6. Zoning rows. An empty area id must not match every county's rules.
    auto zoning = query_json_rows(db,
                                  "SELECT * FROM zoning WHERE (?1 != '' AND jurisdiction LIKE 'county:' || ?1 || '%') "
                                  "OR jurisdiction = 'state:' || ?2 ORDER BY topic",
                                  {state_id, abbr});
    if (!zoning) return std::unexpected(zoning.error());
    if (auto ok = require_columns(*zoning, "zoning", {"jurisdiction"}); !ok) return std::unexpected(ok.error());
    Groups groups;
    for (Json& row : *zoning) {
        const std::string jurisdiction = text_of(row, "jurisdiction");
        if (auto it = row.find("source_url"); it != row.end() && it->is_string() && !it->get_ref<const std::string&>().empty()) {
            std::optional<std::string_view> county_code;
            std::optional<std::string_view> county_name;
            if (jurisdiction.size() >= 7 && jurisdiction.starts_with("county:")) {
                county_code = std::string_view(jurisdiction).substr(7);
                if (auto n = full_names.find(std::string(*county_code)); n != full_names.end()) county_name = n->second;
            }
            *it = code_source_links(it->get_ref<const std::string&>(), county_code, abbr, county_name);
        }
        if (auto it = row.find("summary"); it != row.end() && it->is_string()) {
            *it = comma_for_dash(comma_for_dash(it->get_ref<const std::string&>(), " \u2014 "), " \u2013 ");
        }
        groups[jurisdiction].push_back(std::move(row));
    }

    std::vector<VirtualFile> files;
    const TextMap grade_colours = county_grade_colours(counties);
    const ColourFn grade_fn = colour_lookup(grade_colours);
    const std::size_t n_counties = counties.size();
    const Json* focus_row = county_guide ? find_county_row(counties, focus) : nullptr;

    // 7. Counties: links, rank, rules, cities and their pictures.
    for (std::size_t i = 0; i < n_counties; ++i) {
        Json& row = counties[i];
        const std::string id = text_of(row, "fips");
        const std::string county_name = text_of(row, "name");
        const std::string full_name = text_of(row, "full_name");
        const CountyLinkInput link_input{id,
                                         county_name,
                                         full_name,
                                         number_of(row, "lat"),
                                         number_of(row, "lng"),
                                         abbr,
                                         state_name};
        row["links"] = link_objects(county_links(link_input));
        row["rank"] = i + 1;
        row["of"] = n_counties;
        row["zoning"] = take_group(groups, "county:" + id);
        auto cities = query_json_rows(
            db, "SELECT name, population, thow_status, min_sq_ft FROM cities WHERE county_fips = ?1 ORDER BY population DESC LIMIT 6",
            {id});
        if (!cities) return std::unexpected(cities.error());
        row["cities"] = std::move(*cities);

        // Ids become file names: only the forms the map documents use.
        const bool safe_id = is_county_id_form(id);
        if (safe_id) {
            auto it = grade_colours.find(id);
            const std::string fill = it == grade_colours.end() ? "#efe9dc" : it->second;
            auto mini = draw([&] { return county_mini_map_svg(id, 28, fill); });
            if (!mini) return std::unexpected(mini.error());
            if (!mini->empty()) {
                const std::string name = "maps/m-" + id + ".svg";
                files.push_back(text_file(name, *mini));
                row["mini"] = name;
            }
        }
        const bool is_focus = county_guide && &row == focus_row;
        if (is_focus) {
            auto towns = detail_towns(db, id);
            if (!towns) return std::unexpected(towns.error());
            auto zoom = draw([&] { return cover_zoom_svg(state_id, id, grade_fn, *towns, 520, 330); });
            if (!zoom) return std::unexpected(zoom.error());
            if (*zoom) {
                files.push_back(text_file("maps/cover-zoom.svg", **zoom));
                row["cover_zoom"] = "maps/cover-zoom.svg";
            }
            auto detail = draw([&] { return county_detail(id, grade_fn, *towns, 500); });
            if (!detail) return std::unexpected(detail.error());
            if (*detail) {
                files.push_back(text_file("maps/detail.svg", (*detail)->svg));
                row["detail"] = {{"map", "maps/detail.svg"},
                                 {"aspect", std::isfinite((*detail)->aspect) ? Json((*detail)->aspect) : Json(nullptr)},
                                 {"towns", placed_town_objects((*detail)->towns)}};
            }
        }
        if (safe_id && (!county_guide || is_focus)) {
            auto map = draw([&] { return county_guide ? focus_map_svg(state_id, id, 220) : focus_overlay_svg(state_id, id, 220); });
            if (!map) return std::unexpected(map.error());
            if (!map->empty()) {
                const std::string name = "maps/c-" + id + ".svg";
                files.push_back(text_file(name, *map));
                row["map"] = name;
            }
        }
    }

    // 8. The PFAS value of the US map.
    for (Json& row : counties) {
        const auto tested = number_of(row, "pfas_tested");
        Json value = nullptr;
        if (tested && *tested > 0) {
            if (auto it = row.find("pfas_over_mcl"); it != row.end()) value = *it;
        }
        row["pfas_map"] = std::move(value);
    }

    // 9. State maps and the locator.
    Json maps_index = Json::object();
    for (const StateMetric& metric : state_metrics(edition)) {
        TextMap colours;
        if (metric.key == "score") {
            colours = grade_colours;
        } else {
            auto m = metric_colour_map(counties, metric);
            if (!m) return std::unexpected(m.error());
            colours = std::move(*m);
        }
        const double width = metric.key == "score" ? 460 : 220;
        auto svg = draw([&] { return score_focus_svg(state_id, colour_lookup(std::move(colours)), std::nullopt, width); });
        if (!svg) return std::unexpected(svg.error());
        const std::string name = "maps/state-" + std::string(metric.key) + ".svg";
        files.push_back(text_file(name, *svg));
        maps_index[std::string(metric.key)] = name;
    }
    if (!county_guide) {
        // The state under every county's gold overlay (the maps/c-*.svg above).
        auto svg = draw([&] { return focus_map_svg(state_id, "", 220); });
        if (!svg) return std::unexpected(svg.error());
        files.push_back(text_file(std::string(kFocusBase), *svg));
        maps_index["focus_base"] = kFocusBase;
    }
    if (county_guide) {
        auto svg = draw([&] { return score_focus_svg(state_id, grade_fn, std::string_view(focus), 460); });
        if (!svg) return std::unexpected(svg.error());
        files.push_back(text_file("maps/state-score-focus.svg", *svg));
        maps_index["score_focus"] = "maps/state-score-focus.svg";
    }
    {
        auto svg = draw([&] { return us_locator_svg(state_id, 160); });
        if (!svg) return std::unexpected(svg.error());
        files.push_back(text_file("maps/us.svg", *svg));
        maps_index["us"] = "maps/us.svg";
    }

    // 10. Art and the ten factors.
    const ScoreMap scores = county_scores(counties);
    const ScoreFn score_fn = score_lookup(scores);
    auto ranked = rank_counties_by_score(scored_counties(scores));
    if (!ranked) return std::unexpected(ranked.error());
    const auto imagery = load_imagery(county_guide ? "c-" + focus : "s-" + abbr);
    Json art = Json::object();
    if (!county_guide) {
        std::optional<Capital> capital;
        if (auto capital_name = state_capital(abbr)) {
            if (auto row = city_by_name(db, abbr, *capital_name)) {
                const Town town = capital_town(abbr, *row);
                capital = Capital{town.name, town.lat, town.lng};
            }
        }
        auto towns = cities_query(db, "state = ?1", abbr, 40);
        if (!towns) return std::unexpected(towns.error());
        auto cover = draw([&] { return state_cover_svg(state_id, score_fn, capital, 504); });
        if (!cover) return std::unexpected(cover.error());
        if (*cover) {
            files.push_back(text_file("maps/cover-art.svg", (*cover)->svg));
            art["cover"] = {{"map", "maps/cover-art.svg"}, {"aspect", (*cover)->aspect}};
        }
        auto above = draw([&] { return above_view_svg(state_id, std::nullopt, score_fn, *towns, *ranked, imagery, 504); });
        if (!above) return std::unexpected(above.error());
        if (*above) {
            files.push_back(text_file("maps/above.svg", **above));
            art["above"] = {{"map", "maps/above.svg"}, {"aspect", kStateAboveAspect}};
        }
        const TextMap labels = county_names(counties);
        auto shapes = current_topology();
        if (!shapes) return std::unexpected(shapes.error());
        if (2 * counties_on_map(**shapes, labels) >= labels.size()) {
            auto county_map = draw([&] { return county_art_svg(state_id, score_fn, label_lookup(labels), 720); });
            if (!county_map) return std::unexpected(county_map.error());
            if (*county_map) {
                files.push_back(text_file("maps/county-map.svg", (*county_map)->svg));
                art["county_map"] = {{"map", "maps/county-map.svg"}, {"landscape", (*county_map)->landscape}};
            }
        }
    } else {
        auto towns = cities_query(db, "county_fips = ?1", focus, 30);
        if (!towns) return std::unexpected(towns.error());
        const std::vector<Town> first12(towns->begin(), towns->begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(12, towns->size())));
        auto cover = draw([&] { return county_cover_svg(state_id, focus, score_fn, first12, imagery, 504); });
        if (!cover) return std::unexpected(cover.error());
        if (*cover) {
            files.push_back(text_file("maps/cover-art.svg", **cover));
            art["cover"] = {{"map", "maps/cover-art.svg"}, {"aspect", kCountyCoverAspect}};
        }
        auto above = draw([&] { return above_view_svg(state_id, std::string_view(focus), score_fn, *towns, *ranked, imagery, 504); });
        if (!above) return std::unexpected(above.error());
        if (*above) {
            files.push_back(text_file("maps/above.svg", **above));
            art["above"] = {{"map", "maps/above.svg"}, {"aspect", kCountyAboveAspect}};
        }
    }
    art["satellite"] = imagery.has_value();
    std::vector<std::optional<double>> ten(10);
    if (!county_guide) {
        std::vector<ScoreBreakdown> breakdowns;
        breakdowns.reserve(n_counties);
        for (const Json& row : counties) breakdowns.push_back(score_breakdown(row));
        auto medians = factor_medians(breakdowns, 0, 10);
        if (!medians) return std::unexpected(medians.error());
        ten = std::move(*medians);
    } else if (focus_row != nullptr) {
        const ScoreBreakdown b = score_breakdown(*focus_row);
        ten.assign(b.begin(), b.end());
    }
    art["ten"] = factor_entries(ten);
    art["attribution"] = kAttribution;
    art["bands"] = grade_band_entries();
    art["grade_ink"] = grade_ink_object();

    // 11. Icons.
    {
        Stopwatch w;
        for (const SettlementClass& c : SETTLEMENT_CLASSES) {
            const std::string key(c.key);
            files.push_back(text_file("icons/" + key + ".svg", settlement_pictogram(c.key, "#4a5a4e")));
            files.push_back(text_file("icons/" + key + "-light.svg", settlement_pictogram(c.key, "#f6f3ea")));
        }
        for (const Icon& icon : ICONS) {
            files.push_back(text_file("icons/" + std::string(icon.name) + ".svg", icon_path(icon.name, "#4a5a4e")));
        }
        pictures += w.lap();
    }

    // 12-13. Ramp and national medians.
    Json us = Json::object();
    for (std::string_view column : kMedianColumns) {
        auto m = national_median(db, column);
        if (!m) return std::unexpected(m.error());
        us[std::string(column)] = std::move(*m);
    }

    // 14-15. State rank and meta.
    auto rank = rank_of_state(db, abbr);
    auto meta_rows = query_json_rows(db, "SELECT key, value FROM meta");
    if (!meta_rows) return std::unexpected(meta_rows.error());
    std::unordered_map<std::string, std::string> meta;
    for (const Json& r : *meta_rows) {
        const Json& k = r["key"];
        const Json& v = r["value"];
        if (!k.is_string() || !v.is_string()) return fail("invalid column type in the meta table: not text");
        meta.insert_or_assign(k.get<std::string>(), v.get<std::string>());
    }
    auto meta_value = [&](const char* key) -> std::optional<std::string> {
        auto it = meta.find(key);
        if (it == meta.end()) return std::nullopt;
        return it->second;
    };

    // 16. The document.
    Json doc = Json::object();
    doc["kind"] = county_guide ? "county" : "state";
    doc["focus"] = county_guide ? Json(focus) : Json(nullptr);
    doc["year"] = meta_value("year").value_or(std::string(default_year()));
    doc["built_at"] = meta_value("built_at").value_or("");
    doc["state"] = std::move(state_row);
    doc["state_rank"] = rank ? Json(*rank) : Json(nullptr);
    auto state_count = count_scored_states(db);
    if (!state_count) return std::unexpected(state_count.error());
    doc["state_count"] = *state_count;
    Json weights = Json::object();
    if (auto w = meta_value("score_weights")) {
        if (auto parsed = parse_json_text(*w)) weights = std::move(*parsed);
    }
    doc["weights"] = std::move(weights);
    auto rule_sources = count_rule_sources(db, state_id, abbr);
    if (!rule_sources) return std::unexpected(rule_sources.error());
    doc["rule_sources"] = *rule_sources;
    doc["art"] = std::move(art);
    auto unranked = query_texts(db, "SELECT name FROM states WHERE ondrel_score IS NULL ORDER BY name");
    if (!unranked) return std::unexpected(unranked.error());
    doc["unranked"] = *unranked;
    doc["state_glossary"] = state_glossary(groups, state_name);
    const char* tight = std::getenv("QV_TIGHT");
    doc["tight"] = tight != nullptr && *tight != '\0' && is_valid_utf8(tight);
    doc["state_zoning"] = take_group(groups, "state:" + abbr);
    auto sources = query_json_rows(db, "SELECT * FROM sources ORDER BY name");
    if (!sources) return std::unexpected(sources.error());
    if (auto ok = require_columns(*sources, "sources", {"id"}); !ok) return std::unexpected(ok.error());
    doc["sources"] = filter_sources(std::move(*sources), abbr, counties);
    auto stages = query_json_rows(db, "SELECT * FROM zdop_stages ORDER BY stage");
    if (!stages) return std::unexpected(stages.error());
    doc["stages"] = std::move(*stages);
    doc["counties"] = std::move(counties);
    doc["us"] = std::move(us);
    doc["maps"] = std::move(maps_index);
    doc["ramp"] = ramp_table();

    // 17. data.json, last.
    {
        Stopwatch w;
        files.push_back(text_file("data.json", doc.dump(-1, ' ', false, Json::error_handler_t::replace)));
        json_time = w.lap();
    }
    const double all = total.lap();
    t.pictures = pictures;
    t.json = json_time;
    t.queries = all - pictures - json_time;
    return GuideFiles{edition, std::move(files), county_guide, n_counties};
}

}  // namespace

Result<GuideFiles> build_guide_files(sqlite3* db, std::string_view code, GuideTimings* timings) {
    GuideTimings local;
    // The caller holds the open-pack lock: nothing may escape as an exception.
    try {
        return build(db, code, timings ? *timings : local);
    } catch (const std::exception& e) {
        return fail(std::string("the guide could not be built: ") + e.what());
    }
}

std::optional<std::string_view> edition_template(Edition edition) {
    std::string name = "guide-" + std::string(edition_code(edition)) + ".typ";
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    auto bytes = embedded_resource(name);
    if (!bytes) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

Result<RenderedPdf> render_guide(GuideFiles built) {
    const auto main = edition_template(built.edition);
    if (!main) {
        // The world is still written for QV_GUIDE_DUMP, so the data can be checked.
        if (auto dumped = dump_document_world("", built.files); !dumped) return std::unexpected(dumped.error());
        return fail("typesetting failed: no guide template is compiled in for the " +
                    std::string(edition_code(built.edition)) + " edition");
    }
    return typeset_guide(std::move(built), *main);
}

Result<void> add_picture_sheet(GuideFiles& guide) {
    Json index = Json::object();
    if (!guide.county_guide) {
        std::string sheet = "#set page(margin: 0pt, width: auto, height: auto, fill: none)\n";
        for (const VirtualFile& f : guide.files) {
            const bool repeated = f.name == kFocusBase || (f.name.starts_with("icons/") && f.name.ends_with(".svg"));
            if (!repeated || index.contains(f.name)) continue;
            // Our own file names: letters, digits, "-", "/" and ".", safe inside a Typst string.
            const std::size_t page = index.size() + 1;
            if (page > 1) sheet += "#pagebreak()\n";
            sheet += "#image(\"" + f.name + "\")\n";
            index[f.name] = page;
        }
        if (!index.empty()) {
            auto pdf = render_typst_pdf(sheet, guide.files);
            if (!pdf) return std::unexpected(pdf.error());
            if (pdf->pages != index.size()) return fail("typesetting failed: the picture sheet has the wrong number of pages");
            guide.files.push_back({"pictures.pdf", std::move(pdf->bytes)});
        }
    }
    guide.files.push_back(text_file("pictures.json", index.dump()));
    return {};
}

Result<RenderedPdf> typeset_guide(GuideFiles guide, std::string_view main) {
    try {
        if (auto sheet = add_picture_sheet(guide); !sheet) return std::unexpected(sheet.error());
        const std::size_t engines = guide.county_guide ? 1 : part_engines(guide.counties);
        if (engines > 1) {
            if (auto dumped = dump_document_world(main, guide.files); !dumped) return std::unexpected(dumped.error());
            auto parts = typeset_in_parts(main, guide.files, guide.counties, engines);
            if (!parts) return std::unexpected(parts.error());
            if (*parts) return std::move(**parts);
        }
        return render_typst_pdf(main, guide.files);
    } catch (const std::exception& e) {
        return fail(std::string("typesetting failed: ") + e.what());
    }
}

}  // namespace qv::guides
