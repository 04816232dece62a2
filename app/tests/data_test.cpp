/*
 * Calls the app's data commands by name with JSON arguments and compares the replies with exact
 * expected values, often as dumped text, so field order and number format count too. The fixture
 * installs one sample pack for 2026 and opens it; tests of odd tables instead build a small pack
 * from inline SQL in a TestApp of their own. The order is always install, then open_pack, then the
 * queries, because a data query without an open pack answers with an error. The last two tests
 * call the text helpers directly and need no app.
 */
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "qv/app/commands.hpp"
#include "qv/app/pack_store.hpp"

using namespace qv::app;
using namespace qv::app::testing;
using qv::Json;

namespace {

// GoogleTest builds a new fixture object for each test, so no test sees a pack or state left by
// another. The helpers check success or failure themselves, which leaves the tests to compare
// content only.
class Data : public ::testing::Test {
protected:
    // The pack has to be installed before its year can be opened. A failed ASSERT here makes
    // GoogleTest skip the test body, so the queries do not run without a pack.
    void SetUp() override {
        app.install(2026, kSamplePackSql);
        ASSERT_TRUE(app.call("open_pack", {{"year", 2026}}).ok);
    }
    // Uses EXPECT because the ASSERT macros cannot return from a function with a value. After a
    // failure the caller therefore goes on with the error value, and its own comparisons may fail
    // as well.
    Json ok(const std::string& name, Json args = Json::object()) {
        auto reply = app.call(name, std::move(args));
        EXPECT_TRUE(reply.ok) << name << ": " << text(reply);
        return reply.value;
    }
    // An error that is a string comes back without JSON quotes; anything else comes back as its
    // dump, so an error of the wrong type still shows up in the comparison.
    std::string err(const std::string& name, Json args = Json::object()) {
        auto reply = app.call(name, std::move(args));
        EXPECT_FALSE(reply.ok) << name;
        return reply.value.is_string() ? reply.value.get<std::string>() : reply.value.dump();
    }
    // One field of every element, joined with spaces.
    static std::string pluck(const Json& rows, const char* key) {
        std::string out;
        // Strings are joined raw and other values as JSON, so the years 2020 and 2016 become "2020
        // 2016".
        for (const auto& r : rows) out += (out.empty() ? "" : " ") + (r[key].is_string() ? r[key].get<std::string>() : r[key].dump());
        return out;
    }
    TestApp app;
};

}  // namespace

TEST(DataNoPack, EveryDataCommandSaysSo) {
    TestApp app;
    // The calls carry the arguments their commands expect, so the missing pack is what they report
    // and not a bad argument.
    const std::pair<const char*, Json> calls[] = {
        {"list_states", Json::object()},          {"get_state", {{"abbr", "TX"}}},
        {"get_county", {{"fips", "48001"}}},      {"search", {{"q", "tx"}}},
        {"list_systems", Json::object()},         {"zdop_stages", Json::object()},
        {"county_metrics", {{"metric", "rucc"}}}, {"county_categories", {{"field", "lean"}}},
        {"list_sources", Json::object()},
    };
    for (const auto& [name, args] : calls) {
        EXPECT_EQ(text(app.call(name, args)), "error: No data pack is open") << name;
    }
    // An empty query answers at once, pack or no pack.
    EXPECT_EQ(text(app.call("search", {{"q", " \t\u3000 "}})), "[]");
    // The library status needs no open pack, unlike the commands above.
    EXPECT_TRUE(app.call("library_status").ok);
}

TEST_F(Data, ListStatesLeavesOutRowsWithoutFips) {
    EXPECT_EQ(pluck(ok("list_states"), "abbr"), "CA NM 50% TX");
    // The keys are dumped in alphabetical order, which is what makes comparing whole objects as
    // text dependable.
    EXPECT_EQ(ok("list_states")[0].dump(), R"({"abbr":"CA","capital":"Sacramento","fips":"06","name":"California"})");
}

TEST_F(Data, GetState) {
    const Json tx = ok("get_state", {{"abbr", "TX"}});
    EXPECT_EQ(tx["name"], "Texas");
    // Best first (the two tied in either order), no score last.
    const std::string order = pluck(tx["counties"], "fips");
    // The two accepted texts differ only in the first pair. GetCounty below gives both of these
    // rank 1, then 48005 rank 3 and 48009 rank 4, while 48007 has no rank.
    EXPECT_TRUE(order == "48001 48003 48005 48009 48007" || order == "48003 48001 48005 48009 48007") << order;
    // Counting the fields catches a column that is added to or dropped from the county rows of a
    // state.
    EXPECT_EQ(tx["counties"][0].size(), 18u);
    EXPECT_FALSE(tx["counties"][0].contains("hazards"));
    EXPECT_EQ(pluck(tx["zoning"], "topic"), "adu building");

    // The abbreviation must match in case as well: "TX" is found, "tx" is not.
    EXPECT_EQ(err("get_state", {{"abbr", "tx"}}), "not found");
    EXPECT_EQ(ok("get_state", {{"abbr", "ZZ"}})["counties"].dump(), "[]");  // found, though not listed
}

TEST_F(Data, GetCounty) {
    const Json c = ok("get_county", {{"fips", "48001"}});
    EXPECT_EQ(c["full_name"], "Anderson County, TX");
    EXPECT_EQ(c["rank"], 1);
    // The county's own rules come first and those of its state follow, in the same order as
    // get_state gives them (adu, building).
    EXPECT_EQ(pluck(c["zoning"], "jurisdiction") + " | " + pluck(c["zoning"], "topic"),
              "county:48001 county:48001 state:TX state:TX | composting thow adu building");
    EXPECT_EQ(pluck(c["cities"], "name"), "Palestine Elkhart");
    EXPECT_EQ(c["pfas"].dump(), R"([{"kind":"military","max_ppt":40.0,"name":"Old base"},{"kind":"water","max_ppt":12.5,"name":"Well 3"}])");
    // The newest year comes first, even though the older entry has the higher count.
    EXPECT_EQ(c["disasters"].dump(), R"([{"count":1,"kind":"winter storm","year":2021},{"count":2,"kind":"flood","year":2019}])");
    EXPECT_EQ(pluck(c["elections"], "year"), "2020 2016");

    // Ties share a rank and the next one skips; no score, no rank.
    const std::pair<const char*, Json> ranks[] = {
        {"48003", 1}, {"48005", 3}, {"48009", 4}, {"48007", nullptr}, {"06073", 1}, {"06037", 2}};
    // Ranks count within one state: 06073 is first in its own state while 48001 and 48003 share
    // first place in theirs. Because two counties hold rank 1, 48005 gets 3 and not 2.
    for (const auto& [fips, rank] : ranks) EXPECT_EQ(ok("get_county", {{"fips", fips}})["rank"], rank) << fips;

    // No state: its own rules only, and no rank.
    const Json lost = ok("get_county", {{"fips", "99001"}});
    EXPECT_EQ(pluck(lost["zoning"], "jurisdiction"), "county:99001");
    EXPECT_EQ(lost["rank"], nullptr);

    EXPECT_EQ(err("get_county", {{"fips", "00000"}}), "not found");
}

// Hits arrive in ascending w: 0 for states, 1 or 2 for counties, 3 for cities. A city carries the
// fips of its county as id, so two cities of 06073 give the same text twice.
TEST_F(Data, Search) {
    struct Case {
        const char* q;
        const char* hits;  // kind:id:w of each hit
    };
    // Outer spaces and letter case do not matter: "  San " finds San Diego. In "a_d" the
    // underscore stands for any one character, so Anderson matches through its letters a, n, d.
    const Case cases[] = {
        {"tx", "state:TX:0 county:48001:2 county:48003:2 county:48005:2 county:48007:2 county:48009:2"},
        {"  San ", "county:06073:1 county:35049:1 county:35001:2 city:06073:3 city:06073:3"},
        {"50%", "state:50%:0 county:48009:2"},
        {"a_d", "county:48001:1 county:48003:1"},  // "_" keeps its one-character meaning
        {"zz", ""},                                // the state without fips is not searched
        {"mexico", "state:NM:0"},
    };
    for (const auto& c : cases) {
        std::string hits;
        for (const auto& h : ok("search", {{"q", c.q}})) {
            hits += (hits.empty() ? "" : " ") + h["kind"].get<std::string>() + ":" + h["id"].get<std::string>() + ":" +
                    h["w"].dump();
        }
        EXPECT_EQ(hits, c.hits) << c.q;
    }
    EXPECT_EQ(ok("search", {{"q", "santee"}}).dump(),
              R"([{"id":"06073","kind":"city","label":"Santee","sub":"San Diego, CA","w":3}])");
    EXPECT_EQ(ok("search", {{"q", "texas"}}).dump(),
              R"([{"id":"TX","kind":"state","label":"Texas","sub":"State","w":0}])");
}

TEST(DataSearch, AtMostTwentyHits) {
    TestApp app;
    std::string sql = "CREATE TABLE states(fips, abbr, name); CREATE TABLE cities(county_fips, name, state, population);"
                      "CREATE TABLE counties(fips, name, full_name, state);";
    // All thirty names are equal, so the full name decides the order. Starting at 100 keeps the
    // numbers at three digits, where text order equals numeric order, and the cut after twenty
    // must fall behind Oak 119.
    for (int i = 0; i < 30; ++i) {
        sql += "INSERT INTO counties VALUES('" + std::to_string(10000 + i) + "', 'Oak', 'Oak " + std::to_string(100 + i) +
               "', 'TX');";
    }
    app.install(2026, sql);
    ASSERT_TRUE(app.call("open_pack", {{"year", 2026}}).ok);
    auto hits = app.call("search", {{"q", "oak"}}).value;
    ASSERT_EQ(hits.size(), 20u);
    EXPECT_EQ(hits[0]["label"], "Oak 100");
    EXPECT_EQ(hits[19]["label"], "Oak 119");
}

TEST_F(Data, Lists) {
    EXPECT_EQ(pluck(ok("list_systems"), "name"), "Battery Solar Well");
    EXPECT_EQ(ok("zdop_stages").dump(), R"([{"stage":1,"title":"Plan"},{"stage":2,"title":"Save"}])");
    EXPECT_EQ(pluck(ok("list_sources"), "id"), "census noaa");
    EXPECT_EQ(ok("list_sources")[1]["version"], "1901-2000");

    // The tables exist here but lack the usual columns. An existing table without rows gives an
    // empty list, while a missing table or column gives SQLite's own message as the error.
    TestApp bare;
    bare.install(2026, "CREATE TABLE states(x); CREATE TABLE counties(x); CREATE TABLE cities(x);"
                       "CREATE TABLE systems(category, name);");
    ASSERT_TRUE(bare.call("open_pack", {{"year", 2026}}).ok);
    EXPECT_EQ(text(bare.call("list_systems")), "[]");
    EXPECT_EQ(text(bare.call("zdop_stages")), "error: no such table: zdop_stages");
    EXPECT_EQ(text(bare.call("list_sources")), "error: no such table: sources");
    EXPECT_EQ(text(bare.call("list_states")), "error: no such column: fips");
}

TEST_F(Data, CountyMetrics) {
    // Numbers are handed out as reals, hence 57000.0 for a whole population. The smallest and
    // largest value travel with the map.
    const Json pop = ok("county_metrics", {{"metric", "population"}});
    EXPECT_EQ(pop["metric"], "population");
    EXPECT_EQ(pop["values"]["48001"].dump(), "57000.0");
    EXPECT_EQ(pop["min"].dump(), "12.0");
    EXPECT_EQ(pop["max"].dump(), "9800000.0");
    EXPECT_EQ(pop["values"].size(), 10u);

    // This metric is computed from the comma-separated hazards text and counts only the parts that
    // are not empty, so "flood,fire,drought" gives 3.0 and a trailing comma adds nothing.
    const Json hz = ok("county_metrics", {{"metric", "hazards_count"}});
    EXPECT_EQ(hz["values"]["48001"].dump(), "3.0");  // flood,fire,drought
    EXPECT_EQ(hz["values"]["48003"].dump(), "0.0");  // empty
    EXPECT_EQ(hz["values"]["48005"].dump(), "2.0");  // trailing comma
    EXPECT_EQ(hz["values"]["48007"], nullptr);       // NULL: unknown, not zero

    // Text and NULL values are passed on and not counted.
    const Json lean = ok("county_metrics", {{"metric", "lean"}});
    EXPECT_EQ(lean["values"]["48001"], "R");
    EXPECT_EQ(lean["values"]["99001"], nullptr);
    EXPECT_EQ(lean["values"]["48009"], "2.5");  // stored as text by the column's type
    // No value of this column counts as a number, not even the text "2.5", so neither bound is
    // ever set.
    EXPECT_EQ(lean["min"], nullptr);
    EXPECT_EQ(lean["max"], nullptr);

    // Columns whose names need quoting are read as columns.
    EXPECT_EQ(ok("county_metrics", {{"metric", "order"}})["max"].dump(), "10.0");
    EXPECT_EQ(ok("county_metrics", {{"metric", "odd col"}})["values"]["48001"], "a");

    // Only an exact column name reaches the SQL.
    for (const char* bad : {"Score_overall", "score_overall ", "fips FROM counties; --", "\"fips\"", "1", "",
                            "max(population)", "population) FROM counties --"}) {
        // The refused name is echoed unchanged, trailing space included. SQLite itself ignores
        // case in column names and would accept "1" or max(population) as an expression, so the
        // exact comparison has to happen before any SQL is built.
        EXPECT_EQ(err("county_metrics", {{"metric", bad}}), std::string("unknown metric ") + bad);
    }
}

TEST(DataMetrics, EdgeValues) {
    TestApp app;
    // The columns have no type, so values stay as inserted, and 9e999 overflows to infinity. Fips
    // 2 has two rows: 8 replaces infinity in the map, but infinity was already counted for the
    // maximum, and JSON cannot express it. The minimum stays 7.
    app.install(2026, R"(
        CREATE TABLE states(x); CREATE TABLE cities(x);
        CREATE TABLE counties(fips, v, hazards, hazards_count);
        INSERT INTO counties VALUES('1', 7, 'a,b', 'x');
        INSERT INTO counties VALUES('2', 9e999, NULL, 'y');
        INSERT INTO counties VALUES('2', 8, 'c', 'z');
    )");
    ASSERT_TRUE(app.call("open_pack", {{"year", 2026}}).ok);
    // The later row of one fips wins; a counted infinity makes its bound null.
    EXPECT_EQ(text(app.call("county_metrics", {{"metric", "v"}})),
              R"({"max":null,"metric":"v","min":7.0,"values":{"1":7.0,"2":8.0}})");
    // The computed metric comes first, even when the table has such a column.
    EXPECT_EQ(text(app.call("county_metrics", {{"metric", "hazards_count"}})),
              R"({"max":2.0,"metric":"hazards_count","min":1.0,"values":{"1":2.0,"2":1.0}})");

    // Without rows there is nothing to count: both bounds are null and the values are an empty
    // object, not an error.
    TestApp empty;
    empty.install(2026, "CREATE TABLE states(x); CREATE TABLE cities(x); CREATE TABLE counties(fips, v);");
    ASSERT_TRUE(empty.call("open_pack", {{"year", 2026}}).ok);
    EXPECT_EQ(text(empty.call("county_metrics", {{"metric", "v"}})), R"({"max":null,"metric":"v","min":null,"values":{}})");
    EXPECT_EQ(text(empty.call("county_categories", {{"field", "v"}})), R"({"field":"v","values":{}})");

    TestApp numeric;
    // An untyped column keeps 5 as an integer, and a fips is read strictly as text, so the whole
    // command fails instead of converting it.
    numeric.install(2026, "CREATE TABLE states(x); CREATE TABLE cities(x); CREATE TABLE counties(fips, v);"
                          "INSERT INTO counties VALUES(5, 1);");
    ASSERT_TRUE(numeric.call("open_pack", {{"year", 2026}}).ok);
    EXPECT_NE(text(numeric.call("county_metrics", {{"metric", "v"}})).find("error: invalid column type at index 0, name fips"),
              std::string::npos);
    EXPECT_NE(text(numeric.call("county_categories", {{"field", "v"}})).find("error: invalid column type"), std::string::npos);
}

TEST_F(Data, CountyCategories) {
    // "politics" is another name for the column lean, and the reply names the column that was
    // really read.
    const Json politics = ok("county_categories", {{"field", "politics"}});
    EXPECT_EQ(politics["field"], "lean");
    EXPECT_EQ(politics["values"], ok("county_categories", {{"field", "lean"}})["values"]);
    EXPECT_EQ(politics["values"]["48009"], "2.5");
    EXPECT_EQ(politics["values"]["99001"], nullptr);

    // Categories are always text or null: a whole number loses its decimal point, so 12 becomes
    // "12", while 100.25 keeps its digits.
    const Json density = ok("county_categories", {{"field", "pop_density"}});
    EXPECT_EQ(density["values"]["48003"], "12");
    EXPECT_EQ(density["values"]["48005"], "100.25");
    EXPECT_EQ(ok("county_categories", {{"field", "rucc"}})["values"]["99001"], "12");
    EXPECT_EQ(ok("county_categories", {{"field", "order"}})["values"]["48009"], "10");

    // hazards_count is computed for metrics only and is no column of the sample table, so it is no
    // valid field here.
    EXPECT_EQ(err("county_categories", {{"field", "hazards_count"}}), "unknown field hazards_count");
    EXPECT_EQ(err("county_categories", {{"field", "Lean"}}), "unknown field Lean");
}

TEST(DataCategories, PoliticsWithoutLean) {
    TestApp app;
    app.install(2026, "CREATE TABLE states(x); CREATE TABLE cities(x); CREATE TABLE counties(fips, v);");
    ASSERT_TRUE(app.call("open_pack", {{"year", 2026}}).ok);
    // The other name is resolved before the column check, which is why the error speaks of lean
    // and not of politics.
    EXPECT_EQ(text(app.call("county_categories", {{"field", "politics"}})), "error: unknown field lean");
}

TEST(DataHelpers, RealToText) {
    // No exponent may appear, however large or small the number: 1e21 is written with all its
    // zeros and 1.5e-7 as 0.00000015. The digits are the short ones, so 0.1 does not show its
    // binary tail.
    const std::pair<double, const char*> cases[] = {
        {2.0, "2"}, {0.1, "0.1"}, {2.5, "2.5"}, {-3.0, "-3"}, {1e21, "1000000000000000000000"},
        {1.5e-7, "0.00000015"}, {1.0 / 0.0, "inf"}, {-1.0 / 0.0, "-inf"}, {123456.789, "123456.789"}};
    for (const auto& [v, want] : cases) EXPECT_EQ(real_to_text(v), want);
}

TEST(DataHelpers, TrimUnicodeSpace) {
    // The no-break space and the em space take several bytes in UTF-8, so trimming must go by
    // characters. The accented letters below must likewise keep all their bytes at both ends.
    EXPECT_EQ(trim_unicode_space(" \t\n san \u00a0\u2003"), "san");
    EXPECT_EQ(trim_unicode_space("\u3000"), "");
    EXPECT_EQ(trim_unicode_space("a b"), "a b");
    EXPECT_EQ(trim_unicode_space("\u00e9t\u00e9"), "\u00e9t\u00e9");
    // The name is wrapped in double quotes and each inner quote is doubled, as SQL asks for
    // identifiers.
    EXPECT_EQ(quote_identifier("odd \"col\""), "\"odd \"\"col\"\"\"");
}
