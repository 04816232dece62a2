// Checks the built free pack: every state and county is there, every county
// of the interface's map can be found, the commands' statements run on it, no
// figure is a constant fill or lacks a source, and the build is repeatable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "qv/file.hpp"
#include "qv/pack.hpp"
#include "qv/rows.hpp"

using qv::Json;

namespace {

const std::filesystem::path kPack = QV_FREE_PACK_PATH;
const std::filesystem::path kBuilder = QV_BUILDER_DIR;

// The interface names a few map shapes by the county that replaced them.
const std::map<std::string, std::string> kMapAlias = {
    {"09001", "09190"}, {"09003", "09110"}, {"09005", "09160"}, {"09007", "09130"},
    {"09009", "09170"}, {"09011", "09180"}, {"09013", "09110"}, {"09015", "09150"},
    {"02261", "02066"},
};

class FreePack : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto bytes = qv::read_file(kPack);
        ASSERT_TRUE(bytes) << kPack << ": " << bytes.error().message;
        image_ = new qv::Bytes(std::move(*bytes));
        auto db = qv::open_pack_image(*image_, true);
        ASSERT_TRUE(db) << db.error().message;
        db_ = db->release();
    }
    static void TearDownTestSuite() {
        sqlite3_close_v2(db_);
        delete image_;
    }

    static Json rows(std::string_view sql, std::initializer_list<std::string_view> params = {}) {
        auto r = qv::query_rows_bound(db_, sql, params);
        EXPECT_TRUE(r) << sql << ": " << (r ? "" : r.error().message);
        return r ? *r : Json::array();
    }
    static std::int64_t count(std::string_view sql, std::initializer_list<std::string_view> params = {}) {
        auto r = rows(sql, params);
        return r.empty() ? -1 : r[0].begin()->get<std::int64_t>();
    }

    static inline sqlite3* db_ = nullptr;
    static inline qv::Bytes* image_ = nullptr;
};

std::vector<std::string> map_county_ids(const std::string& file) {
    auto bytes = qv::read_file(kBuilder / "node_modules/us-atlas" / file);
    EXPECT_TRUE(bytes) << file << ": " << (bytes ? "" : bytes.error().message);
    if (!bytes) return {};
    auto topo = Json::parse(bytes->begin(), bytes->end());
    std::vector<std::string> ids;
    for (const auto& g : topo["objects"]["counties"]["geometries"]) ids.push_back(g["id"].get<std::string>());
    return ids;
}

}  // namespace

TEST_F(FreePack, EveryStateAndCounty) {
    auto states = rows("SELECT * FROM states WHERE fips != '' ORDER BY name");
    EXPECT_EQ(states.size(), 56u);  // 50 states, DC, AS, GU, MP, PR, VI
    for (const auto& s : states) {
        EXPECT_EQ(s["abbr"].get<std::string>().size(), 2u) << s.dump();
        EXPECT_GT(count("SELECT COUNT(*) FROM counties WHERE state = ?1", {s["abbr"].get<std::string>()}), 0)
            << s["name"];
    }
    // County equivalents of the 50 states and DC since Connecticut's 2022 change.
    EXPECT_EQ(count("SELECT COUNT(*) FROM counties WHERE state NOT IN ('AS','GU','MP','PR','VI')"), 3144);
    const std::vector<std::pair<std::string, std::int64_t>> per_state = {
        {"TX", 254}, {"CT", 9}, {"AK", 30}, {"DC", 1}, {"VA", 133}, {"PR", 78}, {"GU", 1}};
    for (const auto& [abbr, n] : per_state) {
        EXPECT_EQ(count("SELECT COUNT(*) FROM counties WHERE state = ?1", {abbr}), n) << abbr;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM counties WHERE state NOT IN (SELECT abbr FROM states)"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM counties WHERE substr(fips, 1, 2) != "
                    "(SELECT fips FROM states WHERE abbr = counties.state)"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cities WHERE county_fips NOT IN (SELECT fips FROM counties)"), 0);
}

TEST_F(FreePack, EveryCountyOfTheMapsIsInThePack) {
    std::set<std::string> fips;
    for (const auto& r : rows("SELECT fips FROM counties")) fips.insert(r["fips"].get<std::string>());
    for (const char* file : {"counties-albers-10m.json", "counties-10m.json"}) {
        auto ids = map_county_ids(file);
        EXPECT_GT(ids.size(), 3000u) << file;
        for (const auto& id : ids) {
            auto alias = kMapAlias.find(id);
            const auto& code = alias == kMapAlias.end() ? id : alias->second;
            EXPECT_TRUE(fips.count(code)) << file << ": county " << id << " missing";
        }
    }
}

TEST_F(FreePack, CommandsAnswer) {
    auto travis = rows("SELECT * FROM counties WHERE fips = ?1", {"48453"});
    ASSERT_EQ(travis.size(), 1u);
    EXPECT_EQ(travis[0]["full_name"], "Travis County");
    EXPECT_EQ(travis[0]["name"], "Travis");
    EXPECT_EQ(travis[0]["state"], "TX");
    auto cities = rows("SELECT * FROM cities WHERE county_fips = ?1 ORDER BY population DESC", {"48453"});
    ASSERT_FALSE(cities.empty());
    EXPECT_EQ(cities[0]["name"], "Austin");
    EXPECT_TRUE(cities[0]["population"].is_number_integer());

    auto hits = rows(
        "SELECT * FROM (SELECT 'state' AS kind, abbr AS id, name AS label, 'State' AS sub, 0 AS w FROM states "
        "WHERE (name LIKE ?1 OR abbr = upper(?3)) AND fips != '' UNION ALL "
        "SELECT 'county', fips, full_name, state, CASE WHEN name LIKE ?2 THEN 1 ELSE 2 END FROM counties "
        "WHERE full_name LIKE ?1 UNION ALL "
        "SELECT 'city', ci.county_fips, ci.name, co.name || ', ' || ci.state, 3 FROM cities ci "
        "JOIN counties co ON co.fips = ci.county_fips WHERE ci.name LIKE ?2) ORDER BY w, label LIMIT 20",
        {"%travis%", "travis%", "travis"});
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0]["id"], "48453");
    EXPECT_EQ(hits[0]["w"], 1);

    auto tx = rows(
        "SELECT fips, name, full_name, population, pop_density, land_cost_per_acre, rainfall_in, temp_min_f, "
        "temp_max_f, disasters_10y, pfas_sites, lean, thow_status, composting_status, min_sq_ft, score_overall, "
        "settlement, rucc FROM counties WHERE state = ?1 ORDER BY score_overall IS NULL, score_overall DESC",
        {"TX"});
    EXPECT_EQ(tx.size(), 254u);

    // Every statement the data commands and the guides run must find its
    // tables and columns.
    const char* statements[] = {
        "SELECT value FROM meta WHERE key = 'year'",
        "SELECT * FROM zoning WHERE jurisdiction IN ('county:' || '48453', 'state:' || 'TX') "
        "ORDER BY jurisdiction LIKE 'state:%', topic",
        "SELECT name, kind, max_ppt FROM pfas_sites WHERE county_fips = '48453' ORDER BY max_ppt DESC",
        "SELECT year, kind, count FROM disasters WHERE county_fips = '48453' ORDER BY year DESC",
        "SELECT * FROM elections WHERE county_fips = '48453' ORDER BY year DESC",
        "SELECT r FROM (SELECT fips, RANK() OVER (ORDER BY score_overall DESC) r FROM counties "
        "WHERE state = 'TX' AND score_overall IS NOT NULL) WHERE fips = '48453'",
        "SELECT * FROM systems ORDER BY category, name",
        "SELECT * FROM zdop_stages ORDER BY stage",
        "SELECT name FROM states WHERE ondrel_score IS NULL ORDER BY name",
        "SELECT COUNT(*) FROM states WHERE ondrel_score IS NOT NULL",
        "SELECT COUNT(DISTINCT source_url) FROM zoning WHERE COALESCE(source_url, '') != '' AND status != 'unknown'",
        "SELECT * FROM sources ORDER BY name",
        "SELECT key, value FROM meta",
        "SELECT name, population, thow_status, min_sq_ft FROM cities WHERE county_fips = '48453' "
        "ORDER BY population DESC LIMIT 6",
        "SELECT name, lat, lng, COALESCE(population, 0) AS population FROM cities WHERE state = 'TX' "
        "AND lat IS NOT NULL ORDER BY population DESC LIMIT 40",
    };
    for (const char* sql : statements) rows(sql);

    EXPECT_EQ(rows("SELECT * FROM systems").size(), 50u);
    auto stages = rows("SELECT * FROM zdop_stages ORDER BY stage");
    ASSERT_EQ(stages.size(), 5u);
    EXPECT_EQ(stages[4]["name"], "Stage 5 · Land + Cabin");
}

TEST_F(FreePack, EveryNumericMapLayerIsAColumn) {
    std::set<std::string> columns;
    for (const auto& r : rows("SELECT name FROM pragma_table_info('counties')")) columns.insert(r["name"]);
    for (const char* layer :
         {"score_overall", "land_cost_per_acre", "home_value", "rent_median", "income_median", "score_tax",
          "score_land", "rainfall_in", "temp_min_f", "temp_max_f", "score_solar", "score_water", "population",
          "pop_density", "age_median", "poverty", "unemployment", "score_pollution", "hazards", "pfas_sites",
          "disasters_10y", "min_sq_ft", "score_zoning", "pres_rep_pct", "settlement", "thow_status",
          "composting_status", "lean"}) {
        EXPECT_TRUE(columns.count(layer)) << layer;
    }
}

TEST_F(FreePack, FiguresHaveASourceAndAreNoConstantFill) {
    std::set<std::string> covered;
    for (const auto& s : rows("SELECT * FROM sources")) {
        EXPECT_FALSE(s["license"].get<std::string>().empty()) << s["id"];
        std::stringstream list(s["covers"].is_string() ? s["covers"].get<std::string>() : "");
        for (std::string c; std::getline(list, c, ',');) covered.insert(c);
    }
    auto geonames = rows("SELECT attribution FROM sources WHERE id = 'geonames-cities'");
    ASSERT_EQ(geonames.size(), 1u);
    EXPECT_NE(geonames[0]["attribution"].get<std::string>().find("GeoNames"), std::string::npos);

    for (std::string table : {"states", "counties", "cities"}) {
        const auto n = count("SELECT COUNT(*) FROM " + table);
        for (const auto& col : rows("SELECT name, type FROM pragma_table_info(?1)", {table})) {
            const std::string name = col["name"], type = col["type"];
            if (type != "REAL" && type != "INTEGER") continue;
            const std::string q = "\"" + name + "\"";
            const auto filled = count("SELECT COUNT(" + q + ") FROM " + table);
            if (filled == 0) continue;
            EXPECT_TRUE(covered.count(table + "." + name)) << table << "." << name << " is filled but has no source";
            // A year column names the figures' year: one value is its point.
            const bool year = name.ends_with("_year");
            if (n > 1 && !year) {
                EXPECT_GT(count("SELECT COUNT(DISTINCT " + q + ") FROM " + table), 1)
                    << table << "." << name << " holds one value in every row";
            }
            EXPECT_EQ(count("SELECT COUNT(*) FROM " + table + " WHERE typeof(" + q + ") NOT IN ('null','integer','real')"),
                      0) << table << "." << name;
        }
    }
}

TEST_F(FreePack, Meta) {
    EXPECT_EQ(rows("SELECT value FROM meta WHERE key = 'year'")[0]["value"], "2026");
    EXPECT_EQ(rows("SELECT value FROM meta WHERE key = 'country'")[0]["value"], "US");
    auto note = rows("SELECT value FROM meta WHERE key = 'note'");
    ASSERT_EQ(note.size(), 1u);
    const std::string text = note[0]["value"];
    EXPECT_NE(text.find("County figures are each county's own"), std::string::npos) << text;
    EXPECT_EQ(text.find("state averages"), std::string::npos) << text;
}

// Figures checked by hand against the publishers' files (RUCC 2023, SVI 2022
// land area, ACS S1901, SAIPE 2021, LAUS 2022, NOAA means, MEDSL 2020).
TEST_F(FreePack, CountyFiguresMatchTheSources) {
    const char* cols = "population, pop_density, rucc, income_median, poverty, unemployment, rainfall_in, temp_mean_f, "
                       "lean, pres_rep_pct, pres_dem_pct, pres_year, score_overall, settlement, rent_median";
    std::map<std::string, Json> by;
    for (auto& r : rows("SELECT fips, " + std::string(cols) + " FROM counties WHERE fips IN "
                        "('48453', '48301', '15005', '09110')")) {
        by[r["fips"].get<std::string>()] = r;
    }
    ASSERT_EQ(by.size(), 4u);
    const Json& travis = by["48453"];
    EXPECT_EQ(travis["population"], 1290188);
    EXPECT_DOUBLE_EQ(travis["pop_density"].get<double>(), 1297.59);  // 1,290,188 over 994.294 sq mi of land
    EXPECT_EQ(travis["rucc"], 1);
    EXPECT_DOUBLE_EQ(travis["income_median"].get<double>(), 97169);
    EXPECT_DOUBLE_EQ(travis["poverty"].get<double>(), 11.2);
    EXPECT_DOUBLE_EQ(travis["unemployment"].get<double>(), 2.8);
    EXPECT_DOUBLE_EQ(travis["rainfall_in"].get<double>(), 32.74);
    EXPECT_DOUBLE_EQ(travis["temp_mean_f"].get<double>(), 67.1);
    EXPECT_EQ(travis["lean"], "D+45.1");  // 161,337 R and 435,860 D of 608,575
    EXPECT_DOUBLE_EQ(travis["pres_rep_pct"].get<double>(), 26.5);
    EXPECT_DOUBLE_EQ(travis["pres_dem_pct"].get<double>(), 71.6);
    EXPECT_EQ(travis["pres_year"], 2020);
    for (const char* none : {"score_overall", "settlement", "rent_median"}) EXPECT_TRUE(travis[none].is_null()) << none;

    const Json& loving = by["48301"];
    EXPECT_EQ(loving["population"], 64);
    EXPECT_DOUBLE_EQ(loving["pop_density"].get<double>(), 0.1);
    EXPECT_EQ(loving["rucc"], 9);
    EXPECT_DOUBLE_EQ(loving["income_median"].get<double>(), 51087);
    EXPECT_DOUBLE_EQ(loving["poverty"].get<double>(), 5.3);
    EXPECT_DOUBLE_EQ(loving["unemployment"].get<double>(), 0.6);
    EXPECT_DOUBLE_EQ(loving["rainfall_in"].get<double>(), 11.51);
    EXPECT_EQ(loving["lean"], "R+84.8");  // 60 R and 4 D of 66

    // Kalawao: no SAIPE or LAUS figure, its votes are counted with Maui's,
    // and NOAA's Hawaii means are over 1991-2020.
    const Json& kalawao = by["15005"];
    EXPECT_EQ(kalawao["population"], 82);
    EXPECT_DOUBLE_EQ(kalawao["pop_density"].get<double>(), 6.84);
    EXPECT_DOUBLE_EQ(kalawao["income_median"].get<double>(), 86250);
    EXPECT_DOUBLE_EQ(kalawao["rainfall_in"].get<double>(), 49.14);
    for (const char* none : {"poverty", "unemployment", "lean", "pres_rep_pct"}) EXPECT_TRUE(kalawao[none].is_null()) << none;

    // A Connecticut planning region: the files under its own code fill it,
    // those still by the former counties leave it empty.
    const Json& capitol = by["09110"];
    EXPECT_EQ(capitol["population"], 976248);
    EXPECT_DOUBLE_EQ(capitol["income_median"].get<double>(), 91541);
    for (const char* none : {"poverty", "unemployment", "rainfall_in", "temp_mean_f", "lean"}) {
        EXPECT_TRUE(capitol[none].is_null()) << none;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM counties WHERE state = 'CT' AND (poverty IS NOT NULL OR rainfall_in IS NOT NULL "
                    "OR lean IS NOT NULL)"), 0);
    // Alaska's returns are by house district, whose numbers are other boroughs' codes.
    EXPECT_EQ(count("SELECT COUNT(*) FROM counties WHERE state = 'AK' AND lean IS NOT NULL"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM elections WHERE county_fips LIKE '02%'"), 0);

    auto election = rows("SELECT * FROM elections WHERE county_fips = '48453'");
    ASSERT_EQ(election.size(), 1u);
    EXPECT_EQ(election[0]["year"], 2020);
    EXPECT_DOUBLE_EQ(election[0]["rep"].get<double>(), 26.5);

    // No partial score: none of the score's factors is in the free pack.
    EXPECT_EQ(count("SELECT COUNT(*) FROM counties WHERE score_overall IS NOT NULL"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM states WHERE ondrel_score IS NOT NULL"), 0);
}

TEST_F(FreePack, StateFiguresAreTheStatesOwn) {
    auto tx = rows("SELECT population, poverty, unemployment, pop_density FROM states WHERE abbr = 'TX'");
    ASSERT_EQ(tx.size(), 1u);
    EXPECT_DOUBLE_EQ(tx[0]["poverty"].get<double>(), 14.2);
    EXPECT_DOUBLE_EQ(tx[0]["unemployment"].get<double>(), 3.9);
    auto pr = rows("SELECT poverty, unemployment FROM states WHERE abbr = 'PR'");
    ASSERT_EQ(pr.size(), 1u);
    EXPECT_TRUE(pr[0]["poverty"].is_null());
    EXPECT_DOUBLE_EQ(pr[0]["unemployment"].get<double>(), 6.0);
    // The counties' 2020 counts add up to their state's.
    EXPECT_EQ(count("SELECT COUNT(*) FROM states s WHERE population != "
                    "(SELECT SUM(population) FROM counties WHERE state = s.abbr)"), 0);
}

TEST_F(FreePack, NoPlaceTwiceInACounty) {
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT county_fips FROM cities GROUP BY county_fips, "
                    "lower(replace(replace(replace(replace(name, '.', ''), 'Sainte ', 'Ste '), 'Saint ', 'St '), '  ', ' ')) "
                    "HAVING COUNT(*) > 1)"), 0);
    auto vt = rows("SELECT name, population FROM cities WHERE county_fips = '50005' AND name LIKE '%Johnsbury'");
    ASSERT_EQ(vt.size(), 1u);
    EXPECT_EQ(vt[0]["name"], "St Johnsbury");
    EXPECT_EQ(vt[0]["population"], 7571);
}

TEST(FreePackBuild, SameInputsGiveTheSameBytes) {
    auto out = std::filesystem::temp_directory_path() / ("free-pack-again-" + std::to_string(::getpid()) + ".sqlite");
    auto log = out;
    log += ".log";
    const std::string cmd = std::string("cd '") + QV_BUILDER_DIR + "' && '" + QV_NODE_PATH + "' build.mjs --data '" +
                            QV_DATA_DIR + "' --out '" + out.string() + "' > '" + log.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    auto again = qv::read_file(out);
    auto built = qv::read_file(kPack);
    auto printed = qv::read_file(log);
    std::filesystem::remove(out);
    std::filesystem::remove(log);
    ASSERT_TRUE(again && built && printed);
    EXPECT_EQ(qv::sha256_hex(*again), qv::sha256_hex(*built));

    // The build prints how many counties each figure reaches.
    const std::string text(printed->begin(), printed->end());
    for (const char* line : {"counties.population: 3235 of 3235", "counties.pop_density: 3218 of 3235",
                             "counties.rucc: 3233 of 3235", "counties.income_median: 3220 of 3235",
                             "counties.poverty: 3134 of 3235", "counties.unemployment: 3212 of 3235",
                             "counties.rainfall_in: 3134 of 3235", "counties.temp_mean_f: 3134 of 3235",
                             "counties.lean: 3104 of 3235", "counties.pres_rep_pct: 3104 of 3235",
                             "10 second spellings of a place left out"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
}
