#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <future>
#include <sqlite3.h>
#include <string>
#include <thread>
#include <vector>

#include "app_fixture.hpp"
#include "qv/app/export_guide.hpp"
#include "qv/app/pack_store.hpp"
#include "qv/file.hpp"
#include "qv/guides/guide/builder.hpp"
#include "support/fixture.hpp"

using namespace qv::app;
using namespace qv::app::testing;
using qv::Json;

namespace {

// A pack with what a guide reads: two real Texas counties, made-up figures.
constexpr const char* kGuidePack = R"(
CREATE TABLE meta(key TEXT, value TEXT);
INSERT INTO meta VALUES ('country','US'),('year','2026');
CREATE TABLE states(abbr, fips, name, ondrel_score);
INSERT INTO states VALUES ('TX','48','Texas',6.0);
CREATE TABLE counties(state, fips, name, full_name, lat, lng, score_overall, pfas_tested, pfas_over_mcl);
INSERT INTO counties VALUES ('TX','48453','Travis','Travis County',30.3,-97.8,6.5,NULL,NULL),
  ('TX','48491','Williamson','Williamson County',30.6,-97.6,5.0,NULL,NULL);
CREATE TABLE cities(state, county_fips, name, population, lat, lng, thow_status, min_sq_ft);
INSERT INTO cities VALUES ('TX','48453','Austin',961855,30.27,-97.74,NULL,NULL);
CREATE TABLE zoning(jurisdiction, topic, status, summary, source_url);
CREATE TABLE sources(id, name);
CREATE TABLE zdop_stages(stage, name);
)";

// Two counties carrying one and the same density, as a pack does that has
// only the state's density (made-up figures).
constexpr const char* kStateDensityPack = R"(
CREATE TABLE meta(key TEXT, value TEXT);
INSERT INTO meta VALUES ('country','US'),('year','2026');
CREATE TABLE states(abbr, fips, name, ondrel_score, pop_density);
INSERT INTO states VALUES ('TX','48','Texas',6.0,111);
CREATE TABLE counties(state, fips, name, full_name, lat, lng, area_sq_mi, pop_density, score_overall);
INSERT INTO counties VALUES ('TX','48453','Travis','Travis County',30.3,-97.8,1023,111,6.5),
  ('TX','48491','Williamson','Williamson County',30.6,-97.6,1134,111,5.0);
CREATE TABLE cities(state, county_fips, name, population, lat, lng, thow_status, min_sq_ft);
CREATE TABLE zoning(jurisdiction, topic, status, summary, source_url);
CREATE TABLE sources(id, name);
CREATE TABLE zdop_stages(stage, name);
)";

// Made-up climate for three counties (not shipped data): a mild, wet one where
// most things work, a dry hot one, and a frozen one where little does.
constexpr const char* kClimatePack = R"(
CREATE TABLE meta(key TEXT, value TEXT);
INSERT INTO meta VALUES ('country','US'),('year','2026'),('built_at','2026-11-02');
CREATE TABLE states(abbr, fips, name, ondrel_score);
INSERT INTO states VALUES ('TN','47','Tennessee',6.2);
CREATE TABLE counties(state, fips, name, full_name, lat, lng, area_sq_mi, pop_density, score_overall, score_zoning,
  score_land, score_water, land_cost_per_acre, rainfall_in, snowfall_in, temp_min_f, temp_max_f, temp_mean_f,
  freeze_months, solar_kwh_m2_day, terrain, soil_type, settlement, thow_status, pfas_tested, pfas_over_mcl);
INSERT INTO counties VALUES
  ('TN','47001','Anderson','Anderson County',36.1,-84.2,344,220,7.1,8.0,6.5,7.0,4200,52,6,28,88,58,1,4.4,'Gently rolling','Loam','rural','allowed',3,0),
  ('TN','47003','Bedford','Bedford County',35.5,-86.5,474,100,5.0,4.0,5.0,6.0,6100,38,2,12,99,70,0.5,5.6,'Plains','Sandy','peri_urban',NULL,NULL,NULL),
  ('TN','47005','Benton','Benton County',36.0,-88.1,436,40,3.1,2.0,3.0,2.0,2500,9,90,-25,70,38,8,3.1,'Coastal plain','Rocky','remote','prohibited',NULL,NULL);
CREATE TABLE cities(state, county_fips, name, population, lat, lng, thow_status, min_sq_ft);
INSERT INTO cities VALUES ('TN','47001','Clinton',10056,36.1,-84.13,NULL,NULL);
CREATE TABLE zoning(jurisdiction, topic, status, summary, source_url, citation, confidence);
INSERT INTO zoning VALUES ('county:47001','thow','allowed','Tiny homes on wheels may be lived in on lots of 5 acres or more.','https://example.org/anderson-code','Sec. 4.2',0.9),
  ('state:TN','rainwater','allowed','Rainwater may be collected without a permit.',NULL,NULL,NULL);
CREATE TABLE sources(id, name, publisher, license);
INSERT INTO sources VALUES ('tn-rules','Tennessee rule survey','Test','Test');
CREATE TABLE zdop_stages(stage, key, name, months, tasks);
INSERT INTO zdop_stages VALUES (1,'prepare','Prepare',1,'Finish this plan');
)";

std::string run_command(const std::string& command) { return qv::testing::run_command(command + " 2>/dev/null"); }

// The PDF's text with every run of white space made one blank, so names that
// wrap in narrow columns still read whole.
std::string pdf_words(const std::filesystem::path& pdf) {
    std::string out;
    bool blank = false;
    for (char c : run_command("pdftotext -nopgbrk '" + pdf.string() + "' -")) {
        const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f';
        if (space) {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

int pdf_pages(const std::filesystem::path& pdf) {
    const std::string info = run_command("pdfinfo '" + pdf.string() + "'");
    const auto at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// Exports one guide; checks the answer and that its page count is the PDF's.
std::string export_words(TestApp& app, const std::string& sku) {
    const auto out = app.dir.path() / (std::to_string(std::hash<std::string>{}(sku)) + ".pdf");
    app.state->granted_paths.grant(out.string());
    const auto reply = app.call("export_guide", {{"sku", sku}, {"path", out.string()}});
    EXPECT_TRUE(reply.ok) << sku << ": " << text(reply).substr(0, 3000);
    if (!reply.ok) return {};
    EXPECT_EQ(reply.value["pages"].get<int>(), pdf_pages(out)) << sku;
    return pdf_words(out);
}

std::vector<std::string> column_texts(const std::filesystem::path& db_file, const std::string& sql) {
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(db_file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

}  // namespace

TEST(ExportGuide, RefusalsWriteNothing) {
    TestApp app;
    const auto out = app.dir.path() / "guide.pdf";
    // A path no save dialog answered is refused before anything is built.
    EXPECT_EQ(text(app.call("export_guide", {{"sku", "guide:state:tx"}, {"path", out.string()}})),
              "error: refusing to write " + out.string() + ": the path was not chosen in a save dialog");
    app.state->granted_paths.grant(out.string());
    // The code is checked before the pack, and either way nothing is written.
    EXPECT_EQ(text(app.call("export_guide", {{"sku", "guide:town:x"}, {"path", out.string()}})),
              "error: unknown guide sku guide:town:x");
    EXPECT_EQ(text(app.call("export_guide", {{"sku", "guide:state:tx"}, {"path", out.string()}})),
              "error: No data pack is open");
    EXPECT_EQ(text(app.call("export_guide", {{"sku", "guide:state:tx"}})),
              "error: command export_guide missing required key path");
    EXPECT_EQ(text(app.call("export_guide", {{"path", 1}})), "error: command export_guide missing required key sku");
    EXPECT_EQ(text(app.call("export_guide", {{"sku", 7}, {"path", "x"}})),
              "error: invalid args `sku` for command `export_guide`: invalid type: integer `7`, expected a string");

    app.install(2026, kGuidePack);
    ASSERT_TRUE(app.call("open_pack", {{"year", 2026}}).ok);
    EXPECT_EQ(text(app.call("export_guide", {{"sku", "guide:town:x"}, {"path", out.string()}})),
              "error: unknown guide sku guide:town:x");
    EXPECT_EQ(text(app.call("export_guide", {{"sku", "guide:county:12345"}, {"path", out.string()}})),
              "error: county 12345 is not in this pack");
    EXPECT_FALSE(std::filesystem::exists(out));
}

// The PDF lands at the granted path; a folder that is gone answers the OS's reason.
TEST(ExportGuide, WritesThePdfOrSaysWhyNot) {
    qv::guides::set_typst_sidecar_dir(QV_SIDECAR_DIR);
    TestApp app;
    app.install(2026, kGuidePack);
    ASSERT_TRUE(app.call("open_pack", {{"year", 2026}}).ok);
    const auto out = app.dir.path() / "Travis.pdf";
    app.state->granted_paths.grant(out.string());
    const auto reply = app.call("export_guide", {{"sku", "guide:county:48453"}, {"path", out.string()}});
    ASSERT_TRUE(reply.ok) << text(reply);
    EXPECT_EQ(reply.value.size(), 2u);
    EXPECT_EQ(reply.value["path"], out.string());
    EXPECT_GT(reply.value["pages"].get<int>(), 0);
    EXPECT_TRUE(std::filesystem::exists(out));
    const auto missing = app.dir.path() / "no-such-folder" / "x.pdf";
    app.state->granted_paths.grant(missing.string());
    EXPECT_EQ(text(app.call("export_guide", {{"sku", "guide:state:TX"}, {"path", missing.string()}})),
              "error: No such file or directory");
    // The pack stays open and answers afterwards.
    EXPECT_EQ(text(app.call("zdop_stages")), "[]");
}

// The build holds the open-pack lock on the task's own thread: the edition it
// stores for that thread never reaches the caller's.
TEST(ExportGuide, RunsOnAWorkerThread) {
    TestApp app;
    app.install(2026, std::string(kGuidePack) + "UPDATE meta SET value = 'CA' WHERE key = 'country';");
    ASSERT_TRUE(app.call("open_pack", {{"year", 2026}}).ok);
    const auto out = app.dir.path() / "g.pdf";
    app.state->granted_paths.grant(out.string());
    app.call("export_guide", {{"sku", "guide:state:TX"}, {"path", out.string()}});
    EXPECT_EQ(qv::guides::current_edition(), qv::guides::Edition::US);
}

// The shipped free pack: counties carry their own population, income and
// climate means, with their sources; scores and most other figures are missing,
// and the guides must say so rather than print numbers.
TEST(ExportGuide, FreePackStateAndCountyGuides) {
    qv::guides::set_typst_sidecar_dir(QV_SIDECAR_DIR);
    const std::filesystem::path free = QV_FREE_PACK;
    ASSERT_TRUE(std::filesystem::exists(free)) << free;
    TestApp app;
    write_bytes(pack_file_path(*app.state, 2026), qv::testing::make_pack(read_bytes(free), 2026));
    ASSERT_TRUE(app.call("open_pack", {{"year", 2026}}).ok);

    const std::string texas = export_words(app, "guide:state:TX");
    ASSERT_FALSE(texas.empty());
    EXPECT_NE(texas.find("Texas"), std::string::npos);
    const auto names = column_texts(free, "SELECT full_name FROM counties WHERE state = 'TX'");
    EXPECT_EQ(names.size(), 254u);
    for (const std::string& name : names) EXPECT_NE(texas.find(name), std::string::npos) << name;
    EXPECT_NE(texas.find("not in this pack"), std::string::npos);
    // Each county has its own density, so no grade is marked as the state's.
    EXPECT_EQ(texas.find("from one density"), std::string::npos);
    // The item pictures and icons beside names are decoration, kept out of
    // the tag tree: the figures left are the maps, about two a county, not
    // the thirty-odd pictures each county's lists place.
    {
        const auto bytes = read_bytes(app.dir.path() / (std::to_string(std::hash<std::string>{}("guide:state:TX")) + ".pdf"));
        const std::string pdf(bytes.begin(), bytes.end());
        std::size_t figures = 0;
        for (auto at = pdf.find("/S /Figure"); at != std::string::npos; at = pdf.find("/S /Figure", at + 1)) ++figures;
        EXPECT_GT(figures, 0u);
        EXPECT_LT(figures, 3 * names.size());
    }

    const std::string travis = export_words(app, "guide:county:48453");
    ASSERT_FALSE(travis.empty());
    for (const char* words : {"Travis County", "Texas", "No data", "1,290,188", "$97,169",
                              "County population (2020 Census) and Rural-Urban Continuum Codes 2023",
                              "Median household income by county (American Community Survey)"}) {
        EXPECT_NE(travis.find(words), std::string::npos) << words;
    }
    EXPECT_EQ(travis.find("from a density that is the same for every county"), std::string::npos);
}

// With figures, the fit words, the groups and the figures themselves appear.
TEST(ExportGuide, FitWordsAndFiguresFromAPackWithClimate) {
    qv::guides::set_typst_sidecar_dir(QV_SIDECAR_DIR);
    TestApp app;
    app.install(2026, kClimatePack);
    ASSERT_TRUE(app.call("open_pack", {{"year", 2026}}).ok);

    const std::string county = export_words(app, "guide:county:47001");
    ASSERT_FALSE(county.empty());
    for (const char* words : {"Anderson County", "Tennessee", "Works here", "Works well", "52 in", "88°F", "28°F",
                              "$4,200 an acre", "Tiny homes on wheels may be lived in", "example.org/anderson-code"}) {
        EXPECT_NE(county.find(words), std::string::npos) << words;
    }
    const std::string frozen = export_words(app, "guide:county:47005");
    for (const char* words : {"Won't work well", "Won't work", "−25°F"}) {
        EXPECT_NE(frozen.find(words), std::string::npos) << words;
    }

    const std::string state = export_words(app, "guide:state:TN");
    ASSERT_FALSE(state.empty());
    for (const char* words : {"Anderson County", "Bedford County", "Benton County", "Works here", "Possible with care",
                              "Won't work well", "What works where", "of 3 counties", "7.1",
                              "Rainwater may be collected without a permit."}) {
        EXPECT_NE(state.find(words), std::string::npos) << words;
    }
    // The verdict of a rule rated in every county, in its exact words.
    EXPECT_TRUE(state.find("Works well in most of the state") != std::string::npos ||
                state.find("Works well in some counties, workable in most") != std::string::npos ||
                state.find("Works well in a few counties") != std::string::npos);
    EXPECT_EQ(state.find("No data by county yet"), std::string::npos);
    EXPECT_EQ(state.find("from one density"), std::string::npos);
}

// A figure every county carries with one value is the state's, and each
// place that would print it as a county's (or a median of counties) says so.
TEST(ExportGuide, StateWideFiguresAreNamedAsTheStates) {
    qv::guides::set_typst_sidecar_dir(QV_SIDECAR_DIR);
    TestApp app;
    app.install(2026, kStateDensityPack);
    ASSERT_TRUE(app.call("open_pack", {{"year", 2026}}).ok);

    const std::string state = export_words(app, "guide:state:TX");
    ASSERT_FALSE(state.empty());
    for (const char* words :
         {// the cover, whose scores are medians of the counties
          "Remote but reachable comes from a density that is the same for every county: it is Texas's own figure, "
          "not a median of its counties.",
          // the figures at a glance, otherwise the middle county's
          "Texas's, same for every county",
          // the county pages' factor tables
          "(Texas's, from one density for every county)"}) {
        EXPECT_NE(state.find(words), std::string::npos) << words;
    }
    const std::string county = export_words(app, "guide:county:48453");
    ASSERT_FALSE(county.empty());
    const std::string remark =
        "Remote but reachable comes from a density that is the same for every county, so it is Texas's, not this "
        "county's.";
    // The cover and the figures chapter.
    const auto first = county.find(remark);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(county.find(remark, first + 1), std::string::npos);

    // Counties with their own densities get none of it.
    TestApp own;
    own.install(2026, kClimatePack);
    ASSERT_TRUE(own.call("open_pack", {{"year", 2026}}).ok);
    const std::string tn = export_words(own, "guide:state:TN");
    for (const char* words : {"not a median of its counties", "same for every county"}) {
        EXPECT_EQ(tn.find(words), std::string::npos) << words;
    }
}

// Another edition: its area word and metric units.
TEST(ExportGuide, CanadianEditionUsesItsWordsAndMetricUnits) {
    qv::guides::set_typst_sidecar_dir(QV_SIDECAR_DIR);
    TestApp app;
    app.install(2026, R"(
CREATE TABLE meta(key TEXT, value TEXT);
INSERT INTO meta VALUES ('country','CA'),('year','2026');
CREATE TABLE states(abbr, fips, name, ondrel_score);
INSERT INTO states VALUES ('AB','48','Alberta',NULL);
CREATE TABLE counties(state, fips, name, full_name, lat, lng, area_sq_mi, rainfall_in, temp_min_f, temp_max_f,
  freeze_months, land_cost_per_acre, fire_burned_pct, score_overall);
INSERT INTO counties VALUES ('AB','4806','Division No. 6','Division No. 6',51.0,-114.1,4800,20,0,77,5,3000,1.5,NULL),
  ('AB','4811','Division No. 11','Division No. 11',53.5,-113.5,7000,18,-4,75,6,2500,NULL,NULL);
CREATE TABLE cities(state, county_fips, name, population, lat, lng, thow_status, min_sq_ft);
CREATE TABLE zoning(jurisdiction, topic, status, summary, source_url);
CREATE TABLE sources(id, name);
CREATE TABLE zdop_stages(stage, name);
)");
    ASSERT_TRUE(app.call("open_pack", {{"year", 2026}}).ok);
    const std::string guide = export_words(app, "guide:state:AB");
    ASSERT_FALSE(guide.empty());
    for (const char* words : {"Alberta", "Division No. 6", "census division", "PROVINCE GUIDE", "508 mm", "−18°C",
                              "km²", "a hectare", "of 2 census divisions"}) {
        EXPECT_NE(guide.find(words), std::string::npos) << words;
    }
    for (const char* words : {"°F", " in rain", "sq mi", "an acre"}) EXPECT_EQ(guide.find(words), std::string::npos) << words;
}

// Whatever the builder leaves out, the template still typesets: a state with
// one county that no map knows (no mini map, no county art), no towns, no
// rules, no sources, only the columns a pack must have.
TEST(ExportGuide, SparseDataStillTypesets) {
    qv::guides::set_typst_sidecar_dir(QV_SIDECAR_DIR);
    TestApp app;
    app.install(2026, R"(
CREATE TABLE meta(key TEXT, value TEXT);
CREATE TABLE states(abbr, fips, name, ondrel_score);
INSERT INTO states VALUES ('ZZ',NULL,'Nowhere',NULL);
CREATE TABLE counties(state, fips, name, full_name, score_overall);
INSERT INTO counties VALUES ('ZZ','99001','Lone','Lone County',NULL);
CREATE TABLE cities(state, county_fips, name, population, lat, lng, thow_status, min_sq_ft);
CREATE TABLE zoning(jurisdiction, topic, status, summary, source_url);
CREATE TABLE sources(id, name);
CREATE TABLE zdop_stages(stage);
)");
    ASSERT_TRUE(app.call("open_pack", {{"year", 2026}}).ok);
    for (const char* sku : {"guide:state:ZZ", "guide:county:99001"}) {
        const std::string words = export_words(app, sku);
        EXPECT_NE(words.find("Lone County"), std::string::npos) << sku;
        EXPECT_NE(words.find("Nowhere"), std::string::npos) << sku;
    }
}

// The guide is typeset while the save dialog is open; the export takes that
// result, waiting for it, and only for the code it was started for. Cancelling
// or opening another pack drops it.
TEST(ExportGuide, TakesTheGuideTypesetWhileTheDialogWasOpen) {
    qv::guides::set_typst_sidecar_dir(QV_SIDECAR_DIR);
    TestApp app;
    app.install(2026, kGuidePack);
    ASSERT_TRUE(app.call("open_pack", {{"year", 2026}}).ok);
    const std::string travis = "guide:county:48453";
    EXPECT_EQ(text(app.call("prepare_guide", {{"sku", "guide:town:x"}})), "error: unknown guide sku guide:town:x");
    EXPECT_EQ(text(app.call("prepare_guide")), "error: command prepare_guide missing required key sku");

    // A real guide started ahead lands as the same document a plain export makes.
    const auto ahead = app.dir.path() / "ahead.pdf";
    ASSERT_TRUE(app.call("prepare_guide", {{"sku", travis}}).ok);
    EXPECT_TRUE(app.state->prepared.holds("guide\n" + travis));
    app.state->granted_paths.grant(ahead.string());
    const auto taken = app.call("export_guide", {{"sku", travis}, {"path", ahead.string()}});
    ASSERT_TRUE(taken.ok) << text(taken);
    EXPECT_FALSE(app.state->prepared.holds("guide\n" + travis));
    EXPECT_EQ(export_words(app, travis), pdf_words(ahead));
    EXPECT_EQ(taken.value["pages"].get<int>(), pdf_pages(ahead));

    // What was prepared is what is written: a stand-in result shows it.
    auto stand_in = [&](const std::string& key, qv::Result<PreparedPdf> result) {
        app.state->prepared.start(key, [&] {
            std::promise<qv::Result<PreparedPdf>> done;
            done.set_value(std::move(result));
            return done.get_future();
        });
    };
    const std::string marker = "%PDF-1.7 prepared";
    stand_in("guide\n" + travis, PreparedPdf{qv::Bytes(marker.begin(), marker.end()), 3});
    // Another code is typeset on its own and leaves the prepared one alone.
    const auto other = export_words(app, "guide:county:48491");
    EXPECT_NE(other.find("Williamson"), std::string::npos);
    EXPECT_TRUE(app.state->prepared.holds("guide\n" + travis));
    const auto out = app.dir.path() / "taken.pdf";
    app.state->granted_paths.grant(out.string());
    EXPECT_EQ(text(app.call("export_guide", {{"sku", travis}, {"path", out.string()}})),
              R"({"pages":3,"path":")" + out.string() + R"("})");
    EXPECT_EQ(qv::read_file(out).value(), qv::Bytes(marker.begin(), marker.end()));

    // A prepared failure is the export's answer, and nothing is written.
    const auto failed = app.dir.path() / "failed.pdf";
    app.state->granted_paths.grant(failed.string());
    stand_in("guide\n" + travis, qv::fail("typesetting failed: the typesetting helper stopped"));
    EXPECT_EQ(text(app.call("export_guide", {{"sku", travis}, {"path", failed.string()}})),
              "error: typesetting failed: the typesetting helper stopped");
    EXPECT_FALSE(std::filesystem::exists(failed));

    // Cancelling the dialog, or opening a pack, drops what was prepared.
    stand_in("guide\n" + travis, PreparedPdf{});
    ASSERT_TRUE(app.call("drop_prepared").ok);
    EXPECT_FALSE(app.state->prepared.holds("guide\n" + travis));
    stand_in("guide\n" + travis, PreparedPdf{});
    ASSERT_TRUE(app.call("open_pack", {{"year", 2026}}).ok);
    EXPECT_FALSE(app.state->prepared.holds("guide\n" + travis));
}

// The background start typesets the open pack's first county guide with its
// edition's template once it has started the engine.
TEST(ExportGuide, TheWarmUpTypesetsThePacksFirstCountyGuide) {
    qv::guides::set_typst_sidecar_dir(QV_SIDECAR_DIR);
    TestApp app;
    app.install(2026, kGuidePack);
    ASSERT_TRUE(app.call("open_pack", {{"year", 2026}}).ok);
    const auto dump = app.dir.path() / "world";
    ::setenv("QV_GUIDE_DUMP", dump.c_str(), 1);
    auto warmed = warm_guides(*app.state);
    ::unsetenv("QV_GUIDE_DUMP");
    ASSERT_TRUE(warmed) << warmed.error().message;
    ASSERT_TRUE(*warmed) << "the engine was running already";
    const auto main = qv::guides::edition_template(qv::guides::Edition::US);
    ASSERT_TRUE(main);
    const auto typeset = qv::read_file(dump / "main.typ");
    ASSERT_TRUE(typeset) << typeset.error().message;
    EXPECT_EQ(std::string(typeset->begin(), typeset->end()), *main);
    const auto data = qv::read_file(dump / "data.json");
    ASSERT_TRUE(data) << data.error().message;
    EXPECT_NE(std::string(data->begin(), data->end()).find("Travis County"), std::string::npos);
    // Running already: nothing more is typeset.
    EXPECT_EQ(warm_guides(*app.state), false);
}
