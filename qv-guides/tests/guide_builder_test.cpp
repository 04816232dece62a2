#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "qv/guides/guide/builder.hpp"
#include "qv/rows.hpp"
#include "render_support.hpp"
#include "support/fixture.hpp"

using namespace qv::guides;
using qv::Json;
using namespace qv::guides::testing;
using qv::testing::memory_db;

namespace {

std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A made-up pack over three real Texas counties (so the maps can draw them),
// one county the maps do not know, and a second state.
const std::string kPack = R"(
CREATE TABLE meta(key TEXT, value TEXT);
INSERT INTO meta VALUES ('country','US'),('built_at','2026-01-02'),('score_weights','{not json');
CREATE TABLE states(abbr, fips, name, ondrel_score);
INSERT INTO states VALUES ('TX','48','Texas',6.0),('OK','40','Oklahoma',7.0),('ZZ',NULL,'Nowhere',NULL),
  ('PR',NULL,'Puerto Rico',NULL);
CREATE TABLE counties(state, fips, name, full_name, lat, lng, score_overall, score_zoning, score_land, score_water,
  score_hazard, score_pollution, score_solar, score_tax, freeze_months, temp_max_f, temp_min_f, temp_mean_f,
  pop_density, pfas_tested, pfas_over_mcl, pfas_sites, climate_source, land_cost_per_acre, home_value, rent_median,
  rent_m2, rainfall_in, disasters_10y, fire_burned_pct, solar_kwh_m2_day, income_median, crime_violent);
INSERT INTO counties VALUES
  ('TX','48453','Travis','Travis County',30.33,-97.78,5.0,6,7,NULL,NULL,NULL,NULL,NULL,1,95,20,68,1200,3,1,2,
   'nasa-power',9000,NULL,NULL,NULL,34,5,NULL,NULL,NULL,NULL),
  ('TX','48491','Williamson','Williamson County',30.65,-97.6,7.0,8,NULL,NULL,NULL,NULL,NULL,NULL,0,88,30,67,400,0,4,
   1,NULL,7000,NULL,NULL,NULL,36,3,NULL,NULL,NULL,NULL),
  ('TX','48021','Bastrop','Bastrop County',30.1,-97.3,5.0,4,NULL,NULL,NULL,NULL,NULL,NULL,2.5,NULL,25,66,30,NULL,
   NULL,NULL,NULL,4000,NULL,NULL,NULL,38,4,NULL,NULL,NULL,NULL),
  ('TX','../x','Stray','Stray County',NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,
   NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL),
  ('OK','40109','Oklahoma','Oklahoma County',35.5,-97.5,3.0,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,
   NULL,NULL,NULL,NULL,NULL,1000,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL),
  ('ZZ','99001','Lost','Lost County',NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,
   NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL),
  (NULL,'77777','Orphan','Orphan County',NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,
   NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL);
CREATE TABLE cities(state, county_fips, name, population, lat, lng, thow_status, min_sq_ft);
INSERT INTO cities VALUES ('TX','48453','Austin',961855,30.27,-97.74,'allowed',200),
  ('TX','48453','Pflugerville',65000,30.44,-97.62,NULL,NULL),('TX','48491','Round Rock',120000,30.51,-97.68,NULL,NULL),
  ('TX','48021','Bastrop',9000,30.11,-97.32,NULL,NULL),('TX','48021','Elgin',10000,NULL,-97.37,NULL,NULL);
CREATE TABLE zoning(jurisdiction, topic, status, summary, citation, source_url);
INSERT INTO zoning VALUES
  ('state:TX','b-adu','allowed','Sheds — up to 200 sq ft','TAC 1.1','http://www.tdlr.texas.gov/x'),
  ('county:48453','a-thow','allowed','Tiny homes — allowed – with a permit','see the DNR','https://api.municode.com/codes?nodeId=CH1'),
  ('county:48491','c-rv','unknown','RVs—ok',NULL,'javascript:alert(1)'),
  ('county:40109','a-thow','allowed','Oklahoma rule',NULL,'https://ok/1'),
  ('state:OK','a','allowed','Oklahoma state rule','OAC 1',NULL);
CREATE TABLE sources(id, name);
INSERT INTO sources VALUES ('tx-tceq','Texas water'),('ok-deq','Oklahoma air'),('zz-other','Other'),
  ('nasa-power','Climate'),('TX-caps','Caps'),('ca-','Short'),(12,'Number');
CREATE TABLE zdop_stages(stage, key, name);
INSERT INTO zdop_stages VALUES (2,'b','Second'),(1,'a','First');
)";

std::string names(const GuideFiles& g) {
    std::string out;
    for (const auto& f : g.files) out += f.name + "\n";
    return out;
}

Json data_of(const GuideFiles& g) {
    const auto& last = g.files.back();
    EXPECT_EQ(last.name, "data.json");
    return Json::parse(last.bytes.begin(), last.bytes.end());
}

const std::string kIcons =
    "icons/megacity.svg\nicons/megacity-light.svg\nicons/urban.svg\nicons/urban-light.svg\nicons/suburban.svg\n"
    "icons/suburban-light.svg\nicons/peri_urban.svg\nicons/peri_urban-light.svg\nicons/rural.svg\n"
    "icons/rural-light.svg\nicons/remote.svg\nicons/remote-light.svg\nicons/sun.svg\nicons/thermo.svg\n"
    "icons/thermoLow.svg\nicons/snow.svg\nicons/cloudSnow.svg\nicons/phone.svg\nicons/drop.svg\nicons/alert.svg\n"
    "icons/shield.svg\nicons/people.svg\nicons/wikipedia.svg\nicons/zillow.svg\nicons/landwatch.svg\n"
    "icons/hipcamp.svg\nicons/harvesthosts.svg\nicons/boondockers.svg\n";

std::string keys(const Json& o) {
    std::string out;
    for (const auto& [k, v] : o.items()) out += k + " ";
    return out;
}

}  // namespace

TEST(GuideBuilder, StateGuide) {
    auto db = memory_db(kPack);
    auto g = build_guide_files(db.get(), "guide:state:tx");
    ASSERT_TRUE(g) << g.error().message;
    EXPECT_EQ(g->edition, Edition::US);
    // Williamson (7) first, then the tie at 5 by name, then the unscored.
    EXPECT_EQ(names(*g),
              "maps/m-48491.svg\nmaps/c-48491.svg\nmaps/m-48021.svg\nmaps/c-48021.svg\nmaps/m-48453.svg\n"
              "maps/c-48453.svg\nmaps/state-score.svg\nmaps/state-land.svg\nmaps/state-rain.svg\n"
              "maps/state-hazard.svg\nmaps/state-pfas.svg\nmaps/state-winter.svg\nmaps/focus-base.svg\n"
              "maps/us.svg\nmaps/cover-art.svg\nmaps/above.svg\nmaps/county-map.svg\n" +
                  kIcons + "data.json\n");

    const Json d = data_of(*g);
    EXPECT_EQ(keys(d),
              "art built_at counties focus kind maps ramp rule_sources sources stages state state_count "
              "state_glossary state_rank state_zoning tight unranked us weights year ");
    EXPECT_EQ(d["kind"], "state");
    EXPECT_TRUE(d["focus"].is_null());
    EXPECT_EQ(d["year"], "2026");
    EXPECT_EQ(d["built_at"], "2026-01-02");
    EXPECT_EQ(d["weights"], Json::object());
    EXPECT_EQ(d["state"]["name"], "Texas");
    EXPECT_EQ(d["state_rank"], 2);
    EXPECT_EQ(d["state_count"], 2);
    EXPECT_EQ(d["unranked"], Json({"Nowhere", "Puerto Rico"}));
    EXPECT_EQ(d["rule_sources"], 2);  // the state's and Travis's; Williamson's rule is of unknown status
    EXPECT_EQ(d["tight"], false);
    EXPECT_EQ(d["maps"].dump(),
              "{\"focus_base\":\"maps/focus-base.svg\",\"hazard\":\"maps/state-hazard.svg\",\"land\":\"maps/state-land.svg\",\"pfas\":\"maps/state-pfas.svg\","
              "\"rain\":\"maps/state-rain.svg\",\"score\":\"maps/state-score.svg\",\"us\":\"maps/us.svg\","
              "\"winter\":\"maps/state-winter.svg\"}");
    EXPECT_EQ(d["ramp"].size(), 11u);
    EXPECT_EQ(d["ramp"][0], "#c8553d");
    EXPECT_EQ(d["stages"][0]["name"], "First");

    const Json& c = d["counties"];
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0]["fips"], "48491");
    EXPECT_EQ(c[1]["fips"], "48021");
    EXPECT_EQ(c[2]["fips"], "48453");
    EXPECT_EQ(c[3]["fips"], "../x");
    EXPECT_EQ(c[2]["rank"], 3);
    EXPECT_EQ(c[2]["of"], 4);
    EXPECT_EQ(c[2]["mini"], "maps/m-48453.svg");
    EXPECT_EQ(c[2]["map"], "maps/c-48453.svg");
    EXPECT_FALSE(c[2].contains("cover_zoom"));
    EXPECT_FALSE(c[2].contains("detail"));
    // A pack id that is no county id never becomes a file name.
    EXPECT_FALSE(c[3].contains("mini"));
    EXPECT_FALSE(c[3].contains("map"));
    EXPECT_EQ(c[2]["cities"].dump(),
              "[{\"min_sq_ft\":200,\"name\":\"Austin\",\"population\":961855,\"thow_status\":\"allowed\"},"
              "{\"min_sq_ft\":null,\"name\":\"Pflugerville\",\"population\":65000,\"thow_status\":null}]");
    EXPECT_EQ(c[2]["links"].size(), 6u);
    EXPECT_EQ(c[2]["links"][1]["url"], "https://www.zillow.com/travis-county-tx/");
    EXPECT_EQ(c[3]["links"].size(), 1u);  // four characters: the search form, no coordinates
    // PFAS: tested with 1 over the limit; not tested; no tests recorded.
    EXPECT_EQ(c[2]["pfas_map"], 1);
    EXPECT_TRUE(c[0]["pfas_map"].is_null());
    EXPECT_TRUE(c[1]["pfas_map"].is_null());

    // Rules: grouped, summaries with commas, sources rewritten or dropped.
    const Json& travis_rule = c[2]["zoning"][0];
    EXPECT_EQ(travis_rule["summary"], "Tiny homes, allowed, with a permit");
    EXPECT_EQ(travis_rule["source_url"],
              "https://library.municode.com/tx/travis_county/codes/code_of_ordinances?nodeId=CH1");
    EXPECT_EQ(c[0]["zoning"][0]["summary"], "RVs\u2014ok");
    EXPECT_EQ(c[0]["zoning"][0]["source_url"], "");
    EXPECT_EQ(c[1]["zoning"], Json::array());
    EXPECT_EQ(d["state_zoning"].size(), 1u);
    EXPECT_EQ(d["state_zoning"][0]["source_url"], "https://www.tdlr.texas.gov/x");
    EXPECT_EQ(d["state_zoning"][0]["summary"], "Sheds, up to 200 sq ft");
    // The glossary reads the state's rules only (the counties took theirs).
    EXPECT_EQ(d["state_glossary"].dump(), "[{\"meaning\":\"Texas Administrative Code.\",\"term\":\"TAC\"}]");

    // Sources: Texas's own, no other state's, the climate source (Travis uses it).
    std::string ids;
    for (const auto& s : d["sources"]) ids += s["id"].dump() + " ";
    EXPECT_EQ(ids, "\"TX-caps\" \"nasa-power\" 12 \"zz-other\" \"ca-\" \"tx-tceq\" ");

    // National medians over every county of the pack: upper middle values.
    EXPECT_EQ(d["us"]["land_cost_per_acre"], 7000.0);  // 1000 4000 7000 9000
    EXPECT_EQ(d["us"]["score_overall"], 5.0);          // 3 5 5 7
    EXPECT_TRUE(d["us"]["crime_violent"].is_null());
    EXPECT_EQ(d["us"].size(), 14u);

    const Json& art = d["art"];
    EXPECT_EQ(keys(art), "above attribution bands county_map cover grade_ink satellite ten ");
    EXPECT_EQ(art["above"]["aspect"], 0.617816091954023);
    EXPECT_EQ(art["satellite"], false);
    EXPECT_EQ(art["county_map"]["map"], "maps/county-map.svg");
    // Medians of the ten factors over the state's counties.
    EXPECT_EQ(art["ten"][0].dump(), "{\"name\":\"Building rules\",\"value\":6.0}");  // 4 6 8
    EXPECT_EQ(art["ten"][1]["value"], 7.0);
    EXPECT_TRUE(art["ten"][2]["value"].is_null());
    EXPECT_EQ(art["ten"][3]["value"], 8.4);  // 10, 8.4, 6.0
    EXPECT_EQ(art["ten"][4]["value"], 7.8);  // 1.6, 7.8
}

TEST(GuideBuilder, CountyGuide) {
    auto db = memory_db(kPack);
    auto g = build_guide_files(db.get(), "guide:county:48453");
    ASSERT_TRUE(g) << g.error().message;
    EXPECT_EQ(names(*g),
              "maps/m-48491.svg\nmaps/m-48021.svg\nmaps/m-48453.svg\nmaps/cover-zoom.svg\nmaps/detail.svg\n"
              "maps/c-48453.svg\nmaps/state-score.svg\nmaps/state-land.svg\nmaps/state-rain.svg\n"
              "maps/state-hazard.svg\nmaps/state-pfas.svg\nmaps/state-winter.svg\nmaps/state-score-focus.svg\n"
              "maps/us.svg\nmaps/cover-art.svg\nmaps/above.svg\n" +
                  kIcons + "data.json\n");
    const Json d = data_of(*g);
    EXPECT_EQ(d.size(), 20u);
    EXPECT_EQ(d["kind"], "county");
    EXPECT_EQ(d["focus"], "48453");
    EXPECT_EQ(d["maps"]["score_focus"], "maps/state-score-focus.svg");
    const Json& travis = d["counties"][2];
    EXPECT_EQ(travis["cover_zoom"], "maps/cover-zoom.svg");
    EXPECT_EQ(travis["detail"]["map"], "maps/detail.svg");
    EXPECT_GT(travis["detail"]["aspect"].get<double>(), 0);
    ASSERT_GE(travis["detail"]["towns"].size(), 1u);
    EXPECT_EQ(travis["detail"]["towns"][0]["name"], "Austin");
    EXPECT_FALSE(d["counties"][0].contains("map"));
    EXPECT_TRUE(d["counties"][0].contains("mini"));
    EXPECT_EQ(d["art"]["cover"]["aspect"], 0.8563218390804598);
    EXPECT_EQ(d["art"]["above"]["aspect"], 0.6752873563218391);
    EXPECT_FALSE(d["art"].contains("county_map"));
    // The county's own breakdown.
    std::string ten;
    for (const auto& e : d["art"]["ten"]) ten += e["value"].dump() + " ";
    EXPECT_EQ(ten, "6.0 7.0 null 8.4 1.6 null null null null 0.4 ");
}

TEST(GuideBuilder, Failures) {
    auto db = memory_db(kPack);
    const std::pair<const char*, const char*> cases[] = {
        {"guide:town:x", "unknown guide sku guide:town:x"},
        {"guide:county:12345", "county 12345 is not in this pack"},
        {"guide:county:77777", "county 77777 is not in this pack"},  // its state is NULL
        {"guide:state:QQ", "state QQ is not in this pack"},
    };
    for (const auto& [code, message] : cases) {
        auto g = build_guide_files(db.get(), code);
        ASSERT_FALSE(g) << code;
        EXPECT_EQ(g.error().message, message);
    }

    // A median column holding text ends the guide; a missing one gives null.
    auto text_median = memory_db(kPack + "UPDATE counties SET rainfall_in = 'wet' WHERE fips = '40109';");
    auto g = build_guide_files(text_median.get(), "guide:state:TX");
    ASSERT_FALSE(g);
    EXPECT_EQ(g.error().message, "invalid column type at index 0, name rainfall_in: not a number");
    auto no_column = memory_db(kPack + "ALTER TABLE counties DROP COLUMN crime_violent;");
    ASSERT_TRUE(build_guide_files(no_column.get(), "guide:state:TX"));

    auto no_stages = memory_db(kPack + "DROP TABLE zdop_stages;");
    g = build_guide_files(no_stages.get(), "guide:state:TX");
    ASSERT_FALSE(g);
    EXPECT_EQ(g.error().message, "no such table: zdop_stages");

    auto malformed = memory_db(kPack + "ALTER TABLE counties DROP COLUMN full_name;");
    g = build_guide_files(malformed.get(), "guide:state:TX");
    ASSERT_FALSE(g);
    EXPECT_EQ(g.error().message, "malformed pack: the counties table has no column full_name");
}

TEST(GuideBuilder, AreaIdsAndEditions) {
    // Without an area id a state takes no county's rules, nor counts them.
    auto db = memory_db(kPack);
    auto g = build_guide_files(db.get(), "guide:state:ZZ");
    ASSERT_TRUE(g) << g.error().message;
    Json d = data_of(*g);
    EXPECT_EQ(d["counties"][0]["zoning"], Json::array());
    EXPECT_EQ(d["state_zoning"], Json::array());
    EXPECT_EQ(d["rule_sources"], 0);
    EXPECT_EQ(d["state_glossary"], Json::array());  // Travis's "DNR" is not this state's
    EXPECT_TRUE(d["state_rank"].is_null());

    // A territory without fips takes its code; lower case is upper-cased.
    auto pr = memory_db(kPack + "INSERT INTO zoning VALUES ('county:72001','x','allowed','PR rule',NULL,'https://pr/1');");
    g = build_guide_files(pr.get(), "guide:state:pr");
    ASSERT_TRUE(g) << g.error().message;
    EXPECT_EQ(data_of(*g)["rule_sources"], 1);

    // A lower-case country is the US edition; "CA" takes the Canadian metrics.
    auto lower = memory_db(kPack + "UPDATE meta SET value = 'ca' WHERE key = 'country';");
    g = build_guide_files(lower.get(), "guide:state:TX");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->edition, Edition::US);
    EXPECT_TRUE(data_of(*g)["maps"].contains("pfas"));
    auto canada = memory_db(kPack + "UPDATE meta SET value = 'CA' WHERE key = 'country';");
    g = build_guide_files(canada.get(), "guide:state:TX");
    ASSERT_TRUE(g) << g.error().message;
    EXPECT_EQ(g->edition, Edition::CA);
    d = data_of(*g);
    EXPECT_TRUE(d["maps"].contains("sun"));
    // Texas ids are no Canadian shapes: no mini maps, no county-map art.
    EXPECT_FALSE(d["counties"][0].contains("mini"));
    EXPECT_FALSE(d["art"].contains("county_map"));
    EXPECT_EQ(d["counties"][0]["pfas_map"], nullptr);
    set_thread_edition("US");

    auto no_meta = memory_db(kPack + "DELETE FROM meta; INSERT INTO meta VALUES ('score_weights', '{\"Water\":2}');");
    ::setenv("QV_TIGHT", "0", 1);
    g = build_guide_files(no_meta.get(), "guide:state:TX");
    ::unsetenv("QV_TIGHT");
    ASSERT_TRUE(g);
    d = data_of(*g);
    EXPECT_EQ(d["year"], "2026");
    EXPECT_EQ(d["built_at"], "");
    EXPECT_EQ(d["weights"], Json({{"Water", 2}}));
    EXPECT_EQ(d["tight"], true);
}

// With QV_GUIDE_DUMP set, every file of the world is written; without a
// template the guide then fails with a typesetting message.
TEST(GuideBuilder, DumpWritesEveryFile) {
    use_build_sidecar();
    qv::guides::testing::TempDir dir;
    auto db = memory_db(kPack);
    auto want = build_guide_files(db.get(), "guide:county:48453");
    ASSERT_TRUE(want);
    ::setenv("QV_GUIDE_DUMP", dir.path.c_str(), 1);
    auto pdf = render_guide(*want);
    ::unsetenv("QV_GUIDE_DUMP");
    if (auto main = edition_template(Edition::US)) {
        ASSERT_TRUE(pdf) << pdf.error().message;
        want->files.push_back(text_file("main.typ", *main));
        want->files.push_back(text_file("pictures.json", "{}"));
    } else {
        ASSERT_FALSE(pdf);
        EXPECT_EQ(pdf.error().message, "typesetting failed: no guide template is compiled in for the US edition");
    }
    for (const auto& f : want->files) EXPECT_EQ(file_text(dir.path / f.name), std::string(f.bytes.begin(), f.bytes.end())) << f.name;
}

// The pictures a state guide draws on every county's page go on a sheet of
// one page each, in the order of the files; a county guide gets none.
TEST(GuideBuilder, RepeatedPicturesAreTypesetOnceOnASheet) {
    use_build_sidecar();
    auto db = memory_db(kPack);
    auto state = build_guide_files(db.get(), "guide:state:TX");
    ASSERT_TRUE(state);
    std::vector<const VirtualFile*> repeated;
    for (const auto& f : state->files) {
        if (f.name == "maps/focus-base.svg" || (f.name.starts_with("icons/") && f.name.ends_with(".svg"))) repeated.push_back(&f);
    }
    ASSERT_GT(repeated.size(), 20u);
    auto sheet = add_picture_sheet(*state);
    ASSERT_TRUE(sheet) << sheet.error().message;

    const auto& files = state->files;
    ASSERT_GE(files.size(), 2u);
    EXPECT_EQ(files[files.size() - 2].name, "pictures.pdf");
    EXPECT_EQ(files.back().name, "pictures.json");
    const Json index = Json::parse(std::string(files.back().bytes.begin(), files.back().bytes.end()));
    ASSERT_EQ(index.size(), repeated.size());

    // Each page is as large as its picture drawn at its own size (1 px = 0.75 pt).
    qv::guides::testing::TempDir dir;
    const auto pdf_path = dir.path / "sheet.pdf";
    std::ofstream(pdf_path, std::ios::binary)
        .write(reinterpret_cast<const char*>(files[files.size() - 2].bytes.data()),
               static_cast<std::streamsize>(files[files.size() - 2].bytes.size()));
    const std::string info = run("pdfinfo -f 1 -l 999 '" + pdf_path.string() + "' 2>/dev/null");
    for (std::size_t i = 0; i < repeated.size(); ++i) {
        const auto& f = *repeated[i];
        ASSERT_EQ(index.value(f.name, 0), static_cast<int>(i + 1)) << f.name;
        const std::string svg(f.bytes.begin(), f.bytes.end());
        auto attr = [&](const std::string& name) {
            const auto at = svg.find(" " + name + "=\"");
            return at == std::string::npos ? -1.0 : std::stod(svg.substr(at + name.size() + 3));
        };
        char want[96];
        std::snprintf(want, sizeof want, "Page %4zu size:  %g x %g pts", i + 1, attr("width") * 0.75, attr("height") * 0.75);
        EXPECT_NE(info.find(want), std::string::npos) << f.name << ": " << want << "\n" << info;
    }

    // What the sheet is for: a page placed many times is stored once.
    auto placed = [&](int times) {
        std::string main;
        for (int i = 0; i < times; ++i) main += "#image(\"pictures.pdf\", page: 1, width: 2in)\n";
        auto pdf = render_typst_pdf(main, state->files);
        EXPECT_TRUE(pdf) << pdf.error().message;
        return pdf ? pdf->bytes.size() : 0;
    };
    const std::size_t once = placed(1), many = placed(60);
    EXPECT_LT(many, once * 2) << once << " bytes once, " << many << " bytes for 60 times";

    auto county = build_guide_files(db.get(), "guide:county:48453");
    ASSERT_TRUE(county);
    const std::size_t before = county->files.size();
    ASSERT_TRUE(add_picture_sheet(*county));
    ASSERT_EQ(county->files.size(), before + 1);
    EXPECT_EQ(county->files.back().name, "pictures.json");
    EXPECT_EQ(std::string(county->files.back().bytes.begin(), county->files.back().bytes.end()), "{}");
}
