/*
 * Runs the guide's database queries on small in-memory SQLite tables, then checks the helpers that
 * turn county rows into lookup tables for names, scores and colours. The table columns have no
 * declared type, so SQLite keeps a number or a null where text is expected, and many cases turn on
 * such values. The county helpers take JSON rows of the kind the row query returns, build maps
 * keyed by code, and wrap these in lookup functions with an answer for unknown codes.
 */
#include <gtest/gtest.h>

#include "qv/guides/guide/queries.hpp"
#include "support/fixture.hpp"

using namespace qv::guides;
using qv::Json;
using qv::testing::memory_db;

TEST(GuideQueries, RowObjects) {
    auto db = memory_db("CREATE TABLE t(a, b);");
    // No rows is a success with an empty array, which callers can tell apart from a failed query.
    auto rows = query_json_rows(db.get(), "SELECT 1 AS a WHERE 0");
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, Json::array());

    // JSON has no infinity, so 9e999, which overflows to it, becomes null, and so does a blob. The
    // invalid byte ff is replaced by U+FFFD, and of two columns with the same name the later value
    // wins.
    rows = query_json_rows(db.get(),
                           "SELECT COALESCE(NULL, 0) AS population, 9e999 AS inf, x'00' AS blob, "
                           "CAST(x'41ff42' AS TEXT) AS bad, 1 AS twice, 2 AS twice, 2.5 AS r");
    ASSERT_TRUE(rows);
    EXPECT_EQ((*rows)[0].dump(),
              "{\"bad\":\"A\xEF\xBF\xBD" "B\",\"blob\":null,\"inf\":null,\"population\":0,\"r\":2.5,\"twice\":2}");

    // Parameters are texts, counted exactly; one statement only.
    rows = query_json_rows(db.get(), "SELECT ?1 AS v", {"42"});
    ASSERT_TRUE(rows);
    EXPECT_EQ((*rows)[0]["v"], "42");
    // Too many parameters fail just as too few do. A second statement is refused, but a comment
    // and blanks after the first are accepted.
    EXPECT_FALSE(query_json_rows(db.get(), "SELECT 1", {"x"}));
    EXPECT_FALSE(query_json_rows(db.get(), "SELECT ?1, ?2", {"x"}));
    EXPECT_FALSE(query_json_rows(db.get(), "SELECT 1; SELECT 2"));
    EXPECT_TRUE(query_json_rows(db.get(), "SELECT 1; -- done\n "));
    auto missing = query_json_rows(db.get(), "SELECT * FROM nowhere");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "no such table: nowhere");
}

TEST(GuideQueries, CountsAndRanks) {
    auto db = memory_db(R"(
        CREATE TABLE states(abbr, fips, name, ondrel_score);
        INSERT INTO states VALUES ('AA','01','A',8),('BB','02','B',8),('CC','03','C',7),('DD','04','D',NULL);
        CREATE TABLE zoning(jurisdiction, topic, source_url, summary, status);
        INSERT INTO zoning VALUES
          ('state:AA','t','https://s/1',NULL,'allowed'),
          ('state:AA','u','https://s/1',NULL,'allowed'),
          ('state:AA','v','https://s/2',NULL,'unknown'),
          ('state:AA','w','',NULL,'allowed'),
          ('state:AA','x',NULL,NULL,'allowed'),
          ('county:01001','t','https://c/1',NULL,'allowed'),
          ('county:02001','t','https://c/2',NULL,'allowed');
    )");
    EXPECT_EQ(count_scored_states(db.get()).value(), 3);
    // A rank is one more than the number of higher scores: AA and BB share 8 and rank 1, so CC
    // with 7 is third. DD has no score, hence no rank, and is not counted above.
    EXPECT_EQ(rank_of_state(db.get(), "AA").value(), 1);
    EXPECT_EQ(rank_of_state(db.get(), "BB").value(), 1);
    EXPECT_EQ(rank_of_state(db.get(), "CC").value(), 3);
    EXPECT_FALSE(rank_of_state(db.get(), "DD"));
    // The result is s/1, counted once for its two rows, plus c/1, whose county code starts with
    // 01. The unknown status, the empty and null addresses, and county 02001 add nothing.
    EXPECT_EQ(count_rule_sources(db.get(), "01", "AA").value(), 2);
    // An empty area id counts only the state's own rules.
    EXPECT_EQ(count_rule_sources(db.get(), "", "AA").value(), 1);
}

TEST(GuideQueries, Towns) {
    auto db = memory_db(R"(
        CREATE TABLE cities(state, county_fips, name, population, lat, lng, thow_status, min_sq_ft);
        INSERT INTO cities VALUES
          ('TX','48453','Nowhere',NULL,30.1,-97.1,NULL,NULL),
          ('TX','48453','Austin',900000,30.2,-97.7,NULL,NULL),
          ('TX','48453',12,500,30.3,NULL,NULL,NULL),
          ('TX','48453','Ghost',1000000,NULL,-97,NULL,NULL),
          ('TX','48001','Round Rock',100,30.5,-97.6,NULL,NULL),
          ('TX','48001','Round Rock Springs',5000,30.6,-97.6,NULL,NULL),
          ('TX','48001','Round-Rock-West',9000,30.7,-97.6,NULL,NULL);
    )");
    // Ghost has the largest population but no latitude, so it is left out, whereas a missing
    // longitude reads as 0. The rest run from the largest population down, with the unknown one
    // last.
    auto towns = cities_query(db.get(), "county_fips = ?1", "48453", 30);
    ASSERT_TRUE(towns);
    ASSERT_EQ(towns->size(), 3u);
    EXPECT_EQ((*towns)[0].name, "Austin");
    EXPECT_EQ((*towns)[1].name, "");  // a name that is not text
    EXPECT_EQ((*towns)[1].lng, 0);
    EXPECT_EQ((*towns)[2].name, "Nowhere");
    // The last argument caps the rows: six towns in TX have a latitude, and two come back.
    EXPECT_EQ(cities_query(db.get(), "state = ?1", "TX", 2)->size(), 2u);

    auto detail = detail_towns(db.get(), "48453");
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->size(), 3u);

    auto capital = city_by_name(db.get(), "TX", "Round Rock");
    ASSERT_TRUE(capital);
    // An exact name wins over larger towns that begin with it: Round Rock has 100 people, Round
    // Rock Springs 5000.
    EXPECT_EQ((*capital)["name"], "Round Rock");
    // With no exact match, the most populous name with this beginning is taken, here the one with
    // 9000.
    EXPECT_EQ((*city_by_name(db.get(), "TX", "Round"))["name"], "Round-Rock-West");
    EXPECT_FALSE(city_by_name(db.get(), "TX", "Dallas"));
    // The name comes from the state's code and not from the row, which says Round Rock. The
    // position is the row's, and the population is 0 although the row has 100.
    const Town t = capital_town("TX", *capital);
    EXPECT_EQ(t.name, "Austin");
    EXPECT_EQ(t.lat, 30.5);
    EXPECT_EQ(t.population, 0);
}

TEST(GuideQueries, CountyState) {
    auto db = memory_db(R"(
        CREATE TABLE counties(fips, state);
        INSERT INTO counties VALUES ('48453','TX'),('99999',NULL),('88888',7);
    )");
    EXPECT_EQ(county_state(db.get(), "48453").value(), "TX");
    // A null state and a state that is a number give the same error as a code that is not in the
    // table.
    for (const char* code : {"12345", "99999", "88888"}) {
        auto r = county_state(db.get(), code);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, std::string("county ") + code + " is not in this pack");
    }
}

TEST(GuideQueries, TextHelpers) {
    // The separator is matched whole, spaces included, and replaced wherever it occurs. The long
    // and the short dash are different separators.
    EXPECT_EQ(comma_for_dash("a \u2014 b \u2014 c", " \u2014 "), "a, b, c");
    EXPECT_EQ(comma_for_dash("a\u2014b", " \u2014 "), "a\u2014b");
    EXPECT_EQ(comma_for_dash("a \u2013 b", " \u2014 "), "a \u2013 b");
    EXPECT_EQ(comma_for_dash("a \u2013 b", " \u2013 "), "a, b");
    // White space may follow the value, but other text may not, and empty text is an error.
    EXPECT_EQ(parse_json_text("{\"a\":1}\n").value(), Json({{"a", 1}}));
    EXPECT_FALSE(parse_json_text("{\"a\":1}x"));
    EXPECT_FALSE(parse_json_text(""));
    EXPECT_EQ(default_year(), "2026");
    // Accepted are four digits, five digits, or a capital E with eight digits.
    for (const char* ok : {"48453", "1001", "E06000001"}) EXPECT_TRUE(is_county_id_form(ok)) << ok;
    for (const char* bad : {"", "123", "123456", "e06000001", "../x1", "4845a", "E0600000"})
        EXPECT_FALSE(is_county_id_form(bad)) << bad;
}

TEST(GuideQueries, CountyTables) {
    const Json rows = Json::parse(R"([
        {"fips":"01001","name":"A","full_name":"A County","score_overall":3.5},
        {"fips":"01003","name":"B","full_name":"B County","score_overall":"7"},
        {"fips":"01001","name":"A2","full_name":"A2 County","score_overall":6.5},
        {"fips":null,"name":"N","full_name":7,"score_overall":3.49},
        {"fips":5,"name":"M","full_name":"M County","score_overall":-1},
        {"fips":"01007","name":"C","full_name":"C County","score_overall":12},
        {"fips":"01009","name":"D","full_name":"D County"}
    ])");
    const auto full = county_full_names(rows);
    // For a repeated code the later row wins in these maps.
    EXPECT_EQ(full.at("01001"), "A2 County");
    EXPECT_EQ(full.at(""), "M County");  // both rows without a text fips
    const auto colours = county_grade_colours(rows);
    EXPECT_EQ(colours.at("01001"), "#2F7A45");
    // A score given as text counts as no score, so "7" gets the same neutral colour as the county
    // with no score at all. Scores beyond the usual ends, 12 and -1, still get a grade colour.
    EXPECT_EQ(colours.at("01003"), "#D8CFBD");
    EXPECT_EQ(colours.at(""), "#C8553D");
    EXPECT_EQ(colours.at("01007"), "#2F7A45");
    EXPECT_EQ(colours.at("01009"), "#D8CFBD");
    const auto scores = county_scores(rows);
    EXPECT_EQ(scored_counties(scores).size(), 3u);  // 01001, "", 01007
    EXPECT_EQ(score_lookup(scores)("01003"), std::nullopt);
    EXPECT_EQ(score_lookup(scores)("01007"), 12.0);
    EXPECT_EQ(label_lookup(county_names(rows))("01001"), "A2");
    EXPECT_EQ(label_lookup(county_names(rows))("nope"), std::nullopt);
    // A code missing from the table has its own colour, distinct from that of a known county
    // without a score.
    EXPECT_EQ(colour_lookup(colours)("nope"), "#efe9dc");
    // The values are taken row by row, so both rows of 01001 count and the row order is kept,
    // while the text score is skipped.
    EXPECT_EQ(metric_values(rows, "score_overall"), (std::vector<double>{3.5, 6.5, 3.49, -1, 12}));
    // The first matching row is returned, unlike the maps, where the last one wins. The number 5
    // does not match the text "5".
    EXPECT_EQ(find_county_row(rows, "01001")->at("name"), "A");
    EXPECT_EQ(find_county_row(rows, "5"), nullptr);

    MapShapes shapes;
    shapes.counties["01001"] = {};
    EXPECT_EQ(counties_on_map(shapes, county_names(rows)), 1u);
    EXPECT_EQ(counties_on_map(shapes, {}), 0u);

    // NaN cannot be written in JSON and is dumped as null.
    const Json towns = placed_town_objects({{"X", 10, 0.5, std::nan("")}});
    EXPECT_EQ(towns.dump(), "[{\"name\":\"X\",\"population\":10.0,\"x\":0.5,\"y\":null}]");
}
