/*
 * Pins the numbers and colours behind a guide's summary, working from hand-built JSON rows. A row
 * becomes a breakdown of ten optional scores, many breakdowns become medians per slot, and medians
 * become named entries for the page. A separate path picks the metrics for an edition and turns
 * one column of its rows into map colours. Throughout, a value that can't be scored stays empty or
 * takes the no-data colour and is not counted as zero.
 */
#include <gtest/gtest.h>

#include "qv/guides/geo/svg.hpp"
#include "qv/guides/guide/summary.hpp"

using namespace qv::guides;
using qv::Json;

namespace {
// Scores the whole row and keeps one slot, so a case needs just the fields its slot reads. The
// index must stay below ten.
std::optional<double> at(const Json& row, std::size_t i) { return score_breakdown(row)[i]; }
}  // namespace

TEST(ScoreBreakdown, WorkedValues) {
    struct Case {
        Json row;
        std::size_t pos;
        std::optional<double> want;
    };
    // Freezing months cost 1.6 points each, held within 0 to 10: 2.5 gives 6.0 and 9 gives 0. The
    // temperature cases fit a loss of 0.6 a degree above 85 and 0.2 below 32, so 95 and 20 leave
    // 10 - 6 - 2.4 = 1.6. Density loses 6 points per factor of ten away from 30, so 3 and 300 both
    // give 4.0; zero and negative densities have no logarithm and stay empty.
    const Case cases[] = {
        {{{"freeze_months", 0}}, 3, 10.0},     {{{"freeze_months", 2.5}}, 3, 6.0},
        {{{"freeze_months", 3}}, 3, 5.2},      {{{"freeze_months", 6.25}}, 3, 0.0},
        {{{"freeze_months", 9}}, 3, 0.0},      {{{"freeze_months", -2}}, 3, 10.0},
        {{{"temp_max_f", 95}, {"temp_min_f", 20}}, 4, 1.6},
        {{{"temp_max_f", 88}, {"temp_min_f", 30}}, 4, 7.8},
        {{{"temp_max_f", 80}, {"temp_min_f", 40}}, 4, 10.0},
        {{{"temp_max_f", 86.25}, {"temp_min_f", 32}}, 4, 9.3},
        {{{"temp_min_f", 20}}, 4, std::nullopt},
        {{{"pop_density", 30}}, 9, 10.0},      {{{"pop_density", 10}}, 9, 7.1},
        {{{"pop_density", 100}}, 9, 6.9},      {{{"pop_density", 3}}, 9, 4.0},
        {{{"pop_density", 300}}, 9, 4.0},      {{{"pop_density", 1000}}, 9, 0.9},
        {{{"pop_density", 0.2}}, 9, 0.0},      {{{"pop_density", 0}}, 9, std::nullopt},
        {{{"pop_density", -4}}, 9, std::nullopt},
        {{{"score_land", 12}}, 1, 12.0},       {{{"score_land", "7"}}, 1, std::nullopt},
        {{{"freeze_months", "2"}, {"score_zoning", 4}}, 0, 4.0},
    };
    // Exact comparison works because scores are rounded to one decimal. Comparing optionals also
    // tells an empty slot from a score of 0.0.
    for (const auto& c : cases) EXPECT_EQ(at(c.row, c.pos), c.want) << c.row.dump() << " @" << c.pos;

    // The copied scores are distinct, so two swapped slots would show up in the comparison.
    const Json row = {{"score_zoning", 1}, {"score_land", 2},      {"score_water", 3},  {"freeze_months", 0},
                      {"temp_max_f", 80},  {"temp_min_f", 40},     {"score_hazard", 6}, {"score_pollution", 7},
                      {"score_solar", 8},  {"score_tax", 9},       {"pop_density", 30}};
    const ScoreBreakdown b = score_breakdown(row);
    const ScoreBreakdown want = {1.0, 2.0, 3.0, 10.0, 10.0, 6.0, 7.0, 8.0, 9.0, 10.0};
    EXPECT_EQ(b, want);
    for (const auto& v : score_breakdown(Json::object())) EXPECT_FALSE(v);
}

TEST(FactorSummaries, MediansAndEntries) {
    // Builds one breakdown per value with just slot 1 filled, which leaves the other nine slots
    // without data.
    auto one = [](std::initializer_list<double> land) {
        std::vector<ScoreBreakdown> out;
        for (double v : land) {
            ScoreBreakdown b;
            b[1] = v;
            out.push_back(b);
        }
        return out;
    };
    auto m = factor_medians(one({7.3, 5.0, 6.2, 8.1}), 0, 10);
    ASSERT_TRUE(m);
    ASSERT_EQ(m->size(), 10u);
    // Sorted, the values are 5.0, 6.2, 7.3, 8.1, and the median is the element at index 4 / 2, so
    // 7.3 and not the average 6.75.
    EXPECT_EQ((*m)[1], 7.3);
    EXPECT_FALSE((*m)[0]);
    // Medians are rounded to one decimal with halves going up: 6.25 becomes 6.3.
    EXPECT_EQ((*factor_medians(one({6.25}), 0, 10))[1], 6.3);
    EXPECT_EQ((*factor_medians(one({4.44}), 0, 10))[1], 4.4);
    EXPECT_EQ((*factor_medians(one({5, 1, 4}), 0, 10))[1], 4.0);
    // The two numbers bound a half-open range of slots, so 3 to 3 is a valid request for none.
    EXPECT_TRUE(factor_medians({}, 3, 3)->empty());
    auto nan = factor_medians(one({1, std::nan("")}), 0, 10);
    EXPECT_FALSE(nan);  // ends the guide with a message instead of a bad order

    // With no breakdowns the medians are ten empty slots, and the entries still carry their names
    // with a null value.
    const Json entries = factor_entries(*factor_medians({}, 0, 10));
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries[0].dump(), "{\"name\":\"Building rules\",\"value\":null}");
    EXPECT_EQ(entries[9]["name"], "Remote but reachable");

    EXPECT_EQ(grade_ink_object().dump(),
              "{\"A\":\"#2F7A45\",\"B\":\"#6E9E52\",\"C\":\"#C99A2E\",\"D\":\"#E07A3F\",\"F\":\"#C8553D\"}");
    EXPECT_EQ(grade_band_entries()[0].dump(), "{\"colour\":\"#C8553D\",\"from\":0.0,\"grade\":\"F\",\"to\":3.5}");
    EXPECT_EQ(grade_band_entries()[4]["grade"], "A");
}

TEST(StateMetrics, ColumnsPerEdition) {
    // Flattens key, column and direction into one string, so a change of order fails too. A plus
    // means higher is better.
    auto joined = [](Edition e) {
        std::string s;
        for (const auto& m : state_metrics(e)) s += std::string(m.key) + ":" + std::string(m.column) + (m.higher_is_better ? "+ " : "- ");
        return s;
    };
    EXPECT_EQ(joined(Edition::US),
              "score:score_overall+ land:land_cost_per_acre- rain:rainfall_in+ hazard:disasters_10y- "
              "pfas:pfas_map- winter:temp_min_f+ ");
    EXPECT_EQ(joined(Edition::CA),
              "score:score_overall+ land:land_cost_per_acre- rain:rainfall_in+ hazard:fire_burned_pct- "
              "sun:solar_kwh_m2_day+ winter:temp_min_f+ ");
    EXPECT_EQ(state_metrics(Edition::UK)[1].column, "home_value");
    EXPECT_EQ(state_metrics(Edition::JP)[1].column, "rent_median");
    EXPECT_EQ(state_metrics(Edition::FR)[1].column, "rent_m2");
    EXPECT_EQ(state_metrics(Edition::AU)[3].column, "disasters_10y");
    EXPECT_EQ(state_metrics(Edition::IT)[3].column, "pop_density");
}

TEST(StateMetrics, RampColoursByPosition) {
    const Json rows = Json::parse(R"([
        {"fips":"a","v":1},{"fips":"b","v":2},{"fips":"c","v":2.0},{"fips":"d","v":3},{"fips":"e","v":null},
        {"fips":"f","v":"4"}
    ])");
    auto up = metric_colour_map(rows, {"rain", "v", true});
    ASSERT_TRUE(up);
    EXPECT_EQ(up->at("a"), ramp_colour(0));
    // A position is the count of smaller numbers divided by the count of numbers less one. Here 1,
    // 2, 2, 3 gives both twos 1/3; the null and the text "4" are left out of the count.
    EXPECT_EQ(up->at("b"), ramp_colour(1.0 / 3));
    EXPECT_EQ(up->at("c"), ramp_colour(1.0 / 3));
    EXPECT_EQ(up->at("d"), ramp_colour(1));
    EXPECT_EQ(up->at("e"), "#efe9dc");
    EXPECT_EQ(up->at("f"), "#efe9dc");
    // When lower is better the positions are mirrored, so the smallest value gets the top of the
    // ramp.
    auto down = metric_colour_map(rows, {"land", "v", false});
    EXPECT_EQ(down->at("a"), ramp_colour(1));
    EXPECT_EQ(down->at("d"), ramp_colour(0));

    const Json single = Json::parse(R"([{"fips":"a","v":5},{"fips":"b"}])");
    // A lone value has no spread to be placed in, since the divisor would be 0, so it gets the
    // fixed position 0.6.
    EXPECT_EQ(metric_colour_map(single, {"land", "v", false})->at("a"), ramp_colour(0.6));
    EXPECT_EQ(metric_colour_map(single, {"land", "v", false})->at("b"), "#efe9dc");
}
