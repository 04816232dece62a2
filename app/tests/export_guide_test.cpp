#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "app_fixture.hpp"
#include "qv/app/export_guide.hpp"
#include "qv/guides/guide/builder.hpp"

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

// Until an edition's template is compiled in, the guide ends with the
// typesetting message and writes nothing; with one, the PDF lands at the path.
TEST(ExportGuide, WritesThePdfOrSaysWhyNot) {
    qv::guides::set_typst_sidecar_dir(QV_SIDECAR_DIR);
    TestApp app;
    app.install(2026, kGuidePack);
    ASSERT_TRUE(app.call("open_pack", {{"year", 2026}}).ok);
    const auto out = app.dir.path() / "Travis.pdf";
    app.state->granted_paths.grant(out.string());
    const auto reply = app.call("export_guide", {{"sku", "guide:county:48453"}, {"path", out.string()}});
    if (!qv::guides::edition_template(qv::guides::Edition::US)) {
        EXPECT_EQ(text(reply), "error: typesetting failed: no guide template is compiled in for the US edition");
        EXPECT_FALSE(std::filesystem::exists(out));
    } else {
        ASSERT_TRUE(reply.ok) << text(reply);
        EXPECT_EQ(reply.value.size(), 2u);
        EXPECT_EQ(reply.value["path"], out.string());
        EXPECT_GT(reply.value["pages"].get<int>(), 0);
        EXPECT_TRUE(std::filesystem::exists(out));
        const auto missing = app.dir.path() / "no-such-folder" / "x.pdf";
        app.state->granted_paths.grant(missing.string());
        EXPECT_EQ(text(app.call("export_guide", {{"sku", "guide:state:TX"}, {"path", missing.string()}})),
                  "error: No such file or directory");
    }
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
