// The guides' fit evaluation (templates/guide/fit.typ), run in the real
// document world: each test assembles an edition header, fit.typ and a body
// that prints "key=value" lines, typesets it and reads the lines back.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "qv/file.hpp"
#include "qv/guides/typst_render.hpp"
#include "render_support.hpp"

using namespace qv::guides;
using namespace qv::guides::testing;

namespace {

using Expect = std::vector<std::pair<std::string, std::string>>;

// Printing helpers shared by every test body. `result` shows one rule's
// FitResult as score|level|label|reasons.
constexpr std::string_view kPrelude = R"typ(
#set page(width: auto, height: auto, margin: 6pt)
#set text(font: ("Source Serif 4",), size: 8pt, ligatures: false)
#let out(k, v) = [#k=#v \ ]
#let all-rules = fit-rules.systems + fit-rules.crops + fit-rules.livestock
#let rule(id) = all-rules.find(r => r.id == id)
#let show-score(s) = if s == none { "none" } else { repr(calc.round(s, digits: 4)) }
#let show-result(r) = (show-score(r.score), repr(r.level), r.label, r.reasons.join(" / ")).join("|")
#let result(c, id, state-zoning: ()) = show-result(
  fit-eval(c, all-rules, state-zoning: state-zoning).find(r => r.sys.id == id))
#let score(id, field, v) = show-score(factor-score(rule(id).factors.find(f => f.field == field), v))
#let say(id, field, v, state: none) = fit-say(rule(id).factors.find(f => f.field == field), v, state: state)
#let card(rows, which, id) = {
  let c = where-cards(rows, fit-rules.at(which), which).find(c => c.sys.id == id)
  (c.tally, c.of, c.verdict, repr(c.named)).join("|")
}
)typ";

// Returns the text of fit.typ for run_body to splice into the document. A failed read is recorded
// as a test failure but does not stop the test: the function goes on with an empty string, and the
// render then fails as well, because kPrelude uses fit-rules, which fit.typ has to define.
std::string fit_source() {
    auto text = qv::read_file(QV_FIT_TEMPLATE);
    // EXPECT rather than ASSERT, since a fatal gtest assertion needs a function that returns void.
    EXPECT_TRUE(text.has_value()) << QV_FIT_TEMPLATE;
    return text ? std::string(text->begin(), text->end()) : std::string();
}

// Typesets one test document and returns its printed lines as a key to value map. Every
// expectation in these tests passes through here, so the values are the text as it stands in the
// PDF, after formatting and rounding. A failed render returns an empty map, which check reports in
// its own way. Entries in files are handed to the renderer next to the main source.
std::map<std::string, std::string> run_body(const std::string& edition, std::string_view body,
                                            std::vector<VirtualFile> files = {}) {
    // The order is fixed, because a Typst name is visible only to the text after it: the edition
    // binding stands ahead of fit.typ, kPrelude needs fit-rules from fit.typ, and the body needs
    // out, say, result and card from kPrelude. The edition goes between quotes as it is, so pass a
    // plain code such as "US".
    std::string main = "#let edition = \"" + edition + "\"\n" + fit_source() + "\n" + std::string(kPrelude) +
                       std::string(body);
    auto pdf = render_typst_pdf(main, files);
    EXPECT_TRUE(pdf.has_value()) << (pdf ? "" : pdf.error().message);
    std::map<std::string, std::string> lines;
    if (!pdf) return lines;
    TempDir dir;
    auto path = write_pdf(dir, *pdf);
    // The auto page width set in kPrelude keeps a line from wrapping, so one out call comes back
    // as one line of text. The -nopgbrk option keeps form feeds out of the output, where they
    // could become part of a key, and the final dash sends the text to standard output.
    std::istringstream in(run("pdftotext -nopgbrk '" + path.string() + "' -"));
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first equals sign, so "sun-40-20=5.0" becomes key "sun-40-20" and value
        // "5.0". A value may hold further equals signs but a key may not. Lines without one are
        // dropped, and a key printed twice keeps its last value.
        auto eq = line.find('=');
        if (eq != std::string::npos) lines[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return lines;
}

// Compares in one direction: each expected key must have been printed with exactly that text,
// while printed keys missing from expect are ignored. That lets several tests share one body and
// check a different subset for each edition, or check the same map twice.
void check(const std::map<std::string, std::string>& got, const Expect& expect) {
    // An empty map means the render failed or printed no pairs. Stopping here gives one failure
    // instead of one for every expected key.
    if (got.empty()) {
        ADD_FAILURE() << "nothing printed";
        return;
    }
    for (const auto& [key, value] : expect) {
        auto it = got.find(key);
        // The iterator must not be read when the key is missing, so the loop moves on, and the
        // remaining keys still get their own report.
        if (it == got.end()) {
            ADD_FAILURE() << "no line for " << key;
            continue;
        }
        // This is a comparison of text, not of numbers, so "1" and "1.0" differ. The expected
        // values therefore also pin whether Typst held an integer or a float: citrus-0 prints "1",
        // tiny-no-rule prints "1.0".
        EXPECT_EQ(it->second, value) << key;
    }
}

// Fixture for the tests below. It holds no data, and its set-up is repeated before each test, so
// no test relies on an earlier one having prepared the process.
class FitEval : public ::testing::Test {
protected:
    void SetUp() override {
        // Both steps must come before the first render of a test. Clearing the variable keeps a
        // value inherited from the developer's shell from reaching this process.
        use_build_sidecar();
        ::unsetenv("QV_GUIDE_DUMP");
    }
};

TEST_F(FitEval, SunEstimateScoresAndResultsInTheUsEdition) {
    // Covers single factor scores, whole results and sorting with the US wording. A measured sun
    // value wins over the estimate: 4.26 prints as 4.3, although latitude 18 with 10 in of rain
    // alone would give 6.5. Without a latitude there is no estimate, and panels-no-sun then lists
    // snow as its one reason instead of treating sun as zero.
    auto got = run_body("US", R"typ(
#out("sun-40-20", repr(solar-est((lat: 40, rainfall_in: 20))))
#out("sun-70-50", repr(solar-est((lat: 70, rainfall_in: 50))))
#out("sun-18-10", repr(solar-est((lat: 18, rainfall_in: 10))))
#out("sun-measured", repr(solar-est((solar_kwh_m2_day: 4.26, lat: 18, rainfall_in: 10))))
#out("sun-half", repr(solar-est((solar_kwh_m2_day: 4.25))))
#out("sun-whole", repr(solar-est((solar_kwh_m2_day: 5))))
#out("sun-no-lat", repr(solar-est((rainfall_in: 20, lat: none))))
#out("panels", result((solar_kwh_m2_day: 4.2, snowfall_in: 50), "solar_panels"))
#out("panels-no-sun", result((rainfall_in: 20, snowfall_in: 50), "solar_panels"))
#out("earthship-wet", result((solar_kwh_m2_day: 6.4, rainfall_in: 45, temp_max_f: 95, freeze_months: 0), "earthship"))
#out("wind-plains", result((terrain: "Plains"), "wind"))
#out("tiny-unposted", result((temp_min_f: 20), "tiny_home"))
#out("tiny-unknown", result((temp_min_f: 20, thow_status: "unknown"), "tiny_home"))
#out("tiny-no-rule", result((temp_min_f: 20, thow_status: "no_regulation"), "tiny_home"))
#out("tiny-prohibited", result((temp_min_f: 20, thow_status: "prohibited"), "tiny_home"))
#out("cellar-coastal", score("root_cellar", "terrain", "Coastal plain"))
#out("cellar-mountains", score("root_cellar", "terrain", "Mountains"))
#out("grain-gently", score("grain", "terrain", "Gently rolling"))
#out("grain-hills", score("grain", "terrain", "Steep hills"))
#out("grain-swamp", score("grain", "terrain", "Swamp"))
#out("citrus-0", score("citrus", "freeze_months", 0))
#out("citrus-0.5", score("citrus", "freeze_months", 0.5))
#out("citrus-0.6", score("citrus", "freeze_months", 0.6))
#out("settlement-exact", score("cattle", "settlement", "peri_urban"))
#out("settlement-other", score("cattle", "settlement", "Rural"))
#out("missing", (none, "", "unknown").map(v => score("yurt", "rainfall_in", v)).join(","))
#out("order", fit-eval((temp_max_f: 70), fit-rules.systems).map(r => r.sys.id + ":" + r.label).join(","))
#let tiny = (temp_min_f: 20, solar_kwh_m2_day: 4.2, snowfall_in: 50, rainfall_in: 45, temp_max_f: 95)
#let brief = fit-eval(tiny, all-rules, reasons: false)
#out("brief-same", repr(brief.map(r => (r.sys.id, r.score, r.level, r.label)) == fit-eval(tiny, all-rules).map(r => (r.sys.id, r.score, r.level, r.label))))
#out("brief-told", brief.filter(r => r.reasons.len() > 0).len())
)typ");
    // A score of none and a score of 0 are different things: none means there is no usable value
    // (none, an empty string or "unknown"), while 0 is a real value that fits badly. Band ends are
    // inclusive, as citrus shows: 0.5 freezing months still scores 0.6, and 0.6 months scores 0.
    // Settlement is matched with its case, so "Rural" gets 0 here, while lower case "rural" is
    // part of a 1.0 result in the Canada test.
    check(got, {
                   {"sun-40-20", "5.0"},
                   {"sun-70-50", "3.0"},
                   {"sun-18-10", "6.5"},
                   {"sun-measured", "4.3"},
                   {"sun-half", "4.3"},
                   {"sun-whole", "5.0"},
                   {"sun-no-lat", "none"},
                   {"panels", "0.6|\"good\"|Works|sun 4.2 kWh/m²/day / 50 in snow"},
                   {"panels-no-sun", "0.6|\"good\"|Works|50 in snow"},
                   {"earthship-wet", "0.0|\"poor\"|Won't work|45 in rain / sun 6.4 kWh/m²/day"},
                   {"wind-plains", "0.8|\"good\"|Works|Plains (terrain only)"},
                   {"tiny-unposted", "0.45|\"possible\"|With care|county rule not posted online: ask / 20°F winter nights"},
                   {"tiny-unknown", "0.45|\"possible\"|With care|county rule not posted online: ask / 20°F winter nights"},
                   {"tiny-no-rule", "1.0|\"great\"|Works well|county rule: no rule / 20°F winter nights"},
                   {"tiny-prohibited", "0.25|\"poor\"|Won't work|county rule: prohibited / 20°F winter nights"},
                   {"cellar-coastal", "0"},
                   {"cellar-mountains", "1"},
                   {"grain-gently", "1"},
                   {"grain-hills", "0.3"},
                   {"grain-swamp", "0"},
                   {"citrus-0", "1"},
                   {"citrus-0.5", "0.6"},
                   {"citrus-0.6", "0"},
                   {"settlement-exact", "0.6"},
                   {"settlement-other", "0"},
                   {"missing", "none,none,none"},
                   // Without reason texts: the same results in the same order, none told.
                   {"brief-same", "true"},
                   {"brief-told", "0"},
                   // Scored rules by fit, then the rules without data in document order.
                   {"order",
                    "greenhouse:Works well,earthship:Won't work,solar_panels:No data,solar_oven:No data,wind:No data,"
                    "rain_catchment:No data,ram_pump:No data,root_cellar:No data,yurt:No data,tiny_home:No data,"
                    "garden:No data"},
               });
}

// Exact level bounds and the switch of reason order at 0.58, through caps;
// the sun estimate replaces any stored solar_est.
TEST_F(FitEval, LevelBoundsAndReasonOrderFollowTheFit) {
    // Builds a made-up rule whose cap alone sets the score. With both fields at 5, factor a lies
    // in its good band and carries weight 9, while b reaches just its ok band with weight 1, so
    // the uncapped fit is no lower than the largest cap, and each result equals the cap passed in.
    auto got = run_body("US", R"typ(
#let capped(cap) = (id: "x", label: "X", model: "x", cap: cap, factors: (
  (field: "a", weight: 9, good: (1, none), say: "a {v}"),
  (field: "b", weight: 1, good: (10, none), ok: (1, none), say: "b {v}"),
))
#for cap in (0.85, 0.8499, 0.58, 0.57, 0.3, 0.2999) {
  out("cap-" + str(cap), show-result(fit-eval((a: 5, b: 5), (capped(cap),)).first()))
}
#out("stored-sun", result((solar_est: 6.5, lat: 50, rainfall_in: 20), "solar_panels"))
)typ");
    // The caps come in pairs on either side of a bound: 0.85 is great and 0.8499 good, 0.58 good
    // and 0.57 possible, 0.3 possible and 0.2999 poor. From 0.58 up the stronger factor a is told
    // first, below it the weaker b. Four digits in show-score are needed, or 0.8499 would print as
    // 0.85. In stored-sun the 6.5 is passed over for 4.3, worked out from latitude 50 and 20 in of
    // rain.
    check(got, {
                   {"cap-0.85", "0.85|\"great\"|Works well|a 5 / b 5"},
                   {"cap-0.8499", "0.8499|\"good\"|Works|a 5 / b 5"},
                   {"cap-0.58", "0.58|\"good\"|Works|a 5 / b 5"},
                   {"cap-0.57", "0.57|\"possible\"|With care|b 5 / a 5"},
                   {"cap-0.3", "0.3|\"possible\"|With care|b 5 / a 5"},
                   {"cap-0.2999", "0.2999|\"poor\"|Won't work|b 5 / a 5"},
                   {"stored-sun", "0.6|\"good\"|Works|sun 4.3 kWh/m²/day"},
               });
}

TEST_F(FitEval, UsReasonTextsRoundAndGroupNumbers) {
    // Calls fit-say through the real rules, so both the wording and the number format are under
    // test. The freeze line passes a bare factor holding just a field name, which shows the
    // default wording for that field. The absent line puts brackets around the text, because an
    // empty value would be hard to tell from a printing fault.
    auto got = run_body("US", R"typ(
#out("land", say("cattle", "land_cost_per_acre", 12500.0))
#out("land-big", say("cattle", "land_cost_per_acre", 1234567))
#out("land-999", say("cattle", "land_cost_per_acre", 999))
#out("rain-real", say("yurt", "rainfall_in", 35.0))
#out("rain-int", say("yurt", "rainfall_in", 35))
#out("rain-round", say("yurt", "rainfall_in", 4.25))
#out("ram-rain", say("ram_pump", "rainfall_in", 35))
#out("slope", say("ram_pump", "rolling_pct", 42.46))
#out("cold", say("yurt", "temp_min_f", -5.4))
#out("cold-half", say("yurt", "temp_min_f", -4.5))
#out("hot", say("earthship", "temp_max_f", 94.5))
#out("mean", say("root_cellar", "temp_mean_f", 52))
#out("freeze", (0.4, 0.5, 1.49, 2.5).map(v => fit-say((field: "freeze_months"), v)).join(" / "))
#out("freeze-rule", say("garden", "freeze_months", 3))
#out("settlement", say("cattle", "settlement", "peri_urban"))
#out("soil", say("garden", "soil_type", "Sandy loam"))
#out("absent", "[" + say("yurt", "rainfall_in", none) + "]")
)typ");
    // Halves round away from zero: 4.25 gives 4.3, 94.5 gives 95 and -4.5 gives −5. Rain keeps the
    // number type it was given, so 35.0 and 35 print differently, while land cost drops the
    // decimals. Below half a month no freezing is claimed, 1.49 rounds to a singular month and 2.5
    // to three. The minus in the expected text is the typographic sign, not a hyphen, and must
    // stay so for the comparison to match.
    check(got, {
                   {"land", "$12,500 an acre"},
                   {"land-big", "$1,234,567 an acre"},
                   {"land-999", "$999 an acre"},
                   {"rain-real", "35.0 in rain"},
                   {"rain-int", "35 in rain"},
                   {"rain-round", "4.3 in rain"},
                   {"ram-rain", "35 in rain keeps creeks running"},
                   {"slope", "42.5% of land sloping 5%+"},
                   {"cold", "−5°F winter nights"},
                   {"cold-half", "−5°F winter nights"},
                   {"hot", "95°F summers"},
                   {"mean", "52°F year average"},
                   {"freeze", "no freezing months / about 1 freezing month / about 1 freezing month / about 3 freezing months"},
                   {"freeze-rule", "about 3 freezing months"},
                   {"settlement", "peri urban county"},
                   {"soil", "Sandy loam soil"},
                   {"absent", "[]"},
               });
}

TEST_F(FitEval, StateVerdictThresholds) {
    // Each tuple is spread into state-verdict as the total followed by the great, good, possible
    // and poor counts, so the last four add up to the first. The dictionary key becomes the end of
    // the printed key.
    auto got = run_body("US", R"typ(
#for (key, counts) in (
  "empty": (0, 0, 0, 0, 0),
  most: (10, 6, 3, 0, 1),
  most-exact: (5, 3, 0, 0, 2),
  most-works: (10, 3, 3, 0, 4),
  most-works-only: (14, 0, 14, 0, 0),
  some-works: (10, 0, 2, 4, 4),
  few-works: (10, 0, 1, 0, 9),
  some: (10, 2, 3, 1, 4),
  few: (10, 1, 0, 2, 7),
  care-most: (10, 0, 0, 5, 5),
  care-few: (10, 0, 0, 4, 6),
  poor: (10, 0, 0, 0, 10),
) {
  out("verdict-" + key, state-verdict(..counts))
}
)typ");
    // The verdict depends on shares of the total. Three great out of 5, or 60%, is enough for
    // "works well in most". With 3 great and 3 good out of 10, the two together reach 60% and the
    // wording drops to "works". Two out of 10 counts as some and 1 as a few. The "workable in
    // most" ending also takes in the possible counties: 2 + 3 + 1 makes 6 of 10. With nothing
    // better than possible, 5 of 10 is already most and 4 is a few.
    check(got, {
                   {"verdict-empty", "No data by county yet"},
                   {"verdict-most", "Works well in most of the state"},
                   {"verdict-most-exact", "Works well in most of the state"},
                   // Counties that only "work" never read as working well.
                   {"verdict-most-works", "Works in most of the state"},
                   {"verdict-most-works-only", "Works in most of the state"},
                   {"verdict-some-works", "Works in some counties, workable in most"},
                   {"verdict-few-works", "Works in a few counties"},
                   {"verdict-some", "Works well in some counties, workable in most"},
                   {"verdict-few", "Works well in a few counties"},
                   {"verdict-care-most", "Workable across most of the state, with care"},
                   {"verdict-care-few", "Workable in a few counties, with care"},
                   {"verdict-poor", "A poor fit across the state"},
               });
}

TEST_F(FitEval, WhereCardsRankCountAndNameTheBest) {
    // Runs the path of a state page: county-fits turns each county into a row, where-cards gathers
    // the rows into one card per rule, and card prints the chosen one. The counties differ in
    // which fields they have. Graham has no climate data at all and Apache alone has a terrain, so
    // the totals on the cards show which counties were counted.
    auto got = run_body("US", R"typ(
#let counties = (
  (fips: "04001", name: "Apache", state: "AZ", solar_kwh_m2_day: 5.5, snowfall_in: 10, terrain: "Plains", rainfall_in: 12),
  (fips: "04003", name: "Cochise", state: "AZ", solar_kwh_m2_day: 6.04, snowfall_in: 0, rainfall_in: 14),
  (fips: "04005", name: "Coconino", state: "AZ", solar_kwh_m2_day: 4.1, snowfall_in: 95, rainfall_in: 22),
  (fips: "04007", name: "Gila", state: "AZ", solar_kwh_m2_day: 3.0, snowfall_in: 120, rainfall_in: 60),
  (fips: "04009", name: "Graham", state: "AZ"),
)
#let rows = counties.map(c => county-fits(c, state-zoning: ()))
#out("panels", card(rows, "systems", "solar_panels"))
#out("wind", card(rows, "systems", "wind"))
#out("tiny", card(rows, "systems", "tiny_home"))
#out("yurt", card(rows, "systems", "yurt"))
#let panels = where-cards(rows, fit-rules.systems, "systems").find(c => c.sys.id == "solar_panels")
#out("panels-n", str(panels.n) + " " + repr(panels.counts))
#out("panels-best", panels.best.map(b => b.fips + ":" + repr(b.sun) + ":" + b.level).join(","))
#out("one", card(rows.slice(0, 1), "systems", "yurt"))
#out("empty", card((), "crops", "tomato"))
)typ");
    // A county without data for a rule is left out of its total, hence "of 4 counties" for panels
    // and "of 1 county" for wind. Panels has 2 great of 4, too few for "most", but the possible
    // one makes 3 of 4 workable. Yurt also has 2 great, and its good county lifts the share to 3
    // of 4, so it reads "works in most". Cochise is listed after Apache yet named first for
    // panels, as 6.0 beats 5.5.
    check(got, {
                   // Equal fits (great) ranked by sun; Gila is poor and left unnamed.
                   {"panels",
                    "2 works well · 0 works · 1 with care · 1 won't work|of 4 counties|Works well in some counties, "
                    "workable in most|\"Cochise (6.0), Apache (5.5), Coconino (4.1) kWh/m²/day\""},
                   {"wind",
                    "0 works well · 1 works · 0 with care · 0 won't work|of 1 county|Works in most of the "
                    "state|\"No county wind-speed data yet, so no county is named; hilltops and open plains do best. "
                    "Ask a local installer for wind measurements.\""},
                   {"tiny", "0 works well · 0 works · 0 with care · 0 won't work|of 0 counties|No data by county yet|none"},
                   // Not rising (good band [null, 40]): equal fits keep the guide's order.
                   {"yurt",
                    "2 works well · 1 works · 0 with care · 1 won't work|of 4 counties|Works in most of the "
                    "state|\"Apache, Cochise, Coconino\""},
                   {"panels-n", "4 (great: 2, good: 0, possible: 1, poor: 1)"},
                   {"panels-best", "04003:6.0:great,04001:5.5:great,04005:4.1:possible"},
                   {"one", "1 works well · 0 works · 0 with care · 0 won't work|of 1 county|Works well in most of the "
                           "state|\"Apache\""},
                   {"empty", "0 works well · 0 works · 0 with care · 0 won't work|of 0 counties|No data by county yet|none"},
               });
}

// Units, area words and rule wording of the editions outside the US.
constexpr std::string_view kEditionBody = R"typ(
#out("rain", say("yurt", "rainfall_in", 35))
#out("rain-big", say("yurt", "rainfall_in", 50.0))
#out("ram-rain", say("ram_pump", "rainfall_in", 35))
#out("snow", say("yurt", "snowfall_in", 50))
#out("cold", say("yurt", "temp_min_f", -5.4))
#out("hot", say("earthship", "temp_max_f", 95))
#out("freeze", say("garden", "freeze_months", 2.5))
#out("land", say("cattle", "land_cost_per_acre", 12500.0))
#out("settlement", say("cattle", "settlement", "rural", state: "XX"))
#out("thow", say("tiny_home", "thow_status", "allowed"))
#out("thow-no-rule", say("tiny_home", "thow_status", "no_regulation"))
#out("tiny-unposted", result((temp_min_f: 20, thow_status: "unknown"), "tiny_home"))
#out("verdict-none", state-verdict(0, 0, 0, 0, 0))
#out("verdict-some", state-verdict(10, 2, 3, 1, 4))
#out("verdict-most", state-verdict(10, 6, 0, 0, 4))
)typ";

TEST_F(FitEval, EditionsConvertUnitsAndNameTheirAreas) {
    // One edition and the lines whose wording is its own; lines that read alike in all the listed
    // editions go in units.
    struct Case {
        std::string edition;
        Expect expect;
    };
    // Input stays in US units and is converted when told: 35 in × 25.4 is 889 mm, 50 in of snow ×
    // 2.54 is 127 cm, -5.4°F is -20.8°C and rounds to −21, and 20°F is -6.7°C and rounds to −7.
    // Rain of 1,270 mm gets a thousands comma. Land cost keeps its dollar sign and amount.
    const Expect units = {
        {"rain", "889 mm rain"},
        {"rain-big", "1,270 mm rain"},
        {"ram-rain", "889 mm rain keeps creeks running"},
        {"snow", "127 cm snow"},
        {"cold", "−21°C winter nights"},
        {"hot", "35°C summers"},
        {"freeze", "about 3 freezing months"},
        {"land", "$12,500 an acre"},
        {"tiny-unposted", "0.45|\"possible\"|With care|local rule not posted online: ask / −7°C winter nights"},
    };
    // The small area and the large area have separate words: Italy says province for the first and
    // region for the second. The state "XX" passed by kEditionBody has no area word of its own, so
    // the settlement lines show the edition's general word.
    const std::vector<Case> cases = {
        {"AU",
         {{"settlement", "rural council area"},
          {"thow", "council area rule: allowed"},
          {"thow-no-rule", "council area rule: no rule"},
          {"verdict-none", "No data by council area yet"},
          {"verdict-some", "Works well in some council areas, workable in most"},
          {"verdict-most", "Works well in most of the state"}}},
        {"CA",
         {{"settlement", "rural census division"},
          {"thow", "census division rule: allowed"},
          {"verdict-none", "No data by census division yet"},
          {"verdict-most", "Works well in most of the province"}}},
        {"ZA",
         {{"settlement", "rural district"},
          {"thow", "local rule: allowed"},
          {"thow-no-rule", "local rule: no rule"},
          {"verdict-some", "Works well in some districts, workable in most"}}},
        {"FR", {{"settlement", "rural department"}, {"thow", "local rule: allowed"}}},
        {"IT",
         {{"settlement", "rural province"},
          {"thow", "rule: allowed"},
          {"verdict-none", "No data by province yet"},
          {"verdict-most", "Works well in most of the region"}}},
        {"UK",
         {{"settlement", "rural council area"},
          {"thow", "rule: allowed"},
          {"thow-no-rule", "rule: no local rule"},
          {"verdict-most", "Works well in most of the nation"}}},
        {"JP", {{"settlement", "rural prefecture"}, {"thow", "rule: allowed"}, {"verdict-none", "No data by prefecture yet"}}},
        {"PT", {{"settlement", "rural municipality"}}},
        {"MX", {{"settlement", "rural state"}, {"verdict-most", "Works well in most of the country"}}},
    };
    for (const Case& c : cases) {
        // The same keys are checked for every edition, so without this trace a failure would not
        // say which edition it belongs to.
        SCOPED_TRACE(c.edition);
        auto got = run_body(c.edition, kEditionBody);
        // One render serves both checks, which works because check ignores printed keys it was not
        // asked about.
        check(got, units);
        check(got, c.expect);
    }
}

TEST_F(FitEval, CanadaNamesItsAreasByProvince) {
    // In Canada the area word depends on the province as well as the edition. The province reaches
    // the wording in three ways here: as the state argument of fit-say and state-verdict, through
    // the rows behind a card, and through the county given to fit-eval.
    auto got = run_body("CA", R"typ(
#for st in ("BC", "ON", "NS", "NB", "PE", "QC", "AB") {
  out("settlement-" + st, say("cattle", "settlement", "remote", state: st))
  out("verdict-" + st, state-verdict(0, 0, 0, 0, 0, state: st))
}
#let rows = ((fips: "5901", name: "Bulkley-Nechako", state: "BC", rainfall_in: 20),
             (fips: "5903", name: "Central Kootenay", state: "BC", rainfall_in: 30)).map(c => county-fits(c, state-zoning: ()))
#out("card", card(rows, "systems", "yurt"))
#out("reason", result((fips: "2401", state: "QC", settlement: "rural", rainfall_in: 30), "cattle"))
)typ");
    // Alberta stands for provinces without a word of their own and falls back to "census
    // division". The card takes "regional districts" from its British Columbia rows, and the
    // reason line takes "regional county" from the county's own state field, next to 30 in of rain
    // as 762 mm.
    check(got, {
                   {"settlement-BC", "remote regional district"},
                   {"settlement-ON", "remote county"},
                   {"settlement-NS", "remote county"},
                   {"settlement-NB", "remote county"},
                   {"settlement-PE", "remote county"},
                   {"settlement-QC", "remote regional county"},
                   {"settlement-AB", "remote census division"},
                   {"verdict-BC", "No data by regional district yet"},
                   {"verdict-QC", "No data by regional county yet"},
                   {"card", "2 works well · 0 works · 0 with care · 0 won't work|of 2 regional districts|Works well in "
                            "most of the province|\"Bulkley-Nechako, Central Kootenay\""},
                   {"reason", "1.0|\"great\"|Works well|762 mm rain / rural regional county"},
               });
}

// UK and JP take a missing tiny-home status from the county's, then the
// nation's "thow" rule; IT only from the county's, or a firm, verified national one.
TEST_F(FitEval, TinyHomeRuleFillsFromZoningRows) {
    // Each case pairs a county with the state or national zoning rows. The county helper leaves
    // out thow_status or zoning when given none, so a missing key, an empty value and "unknown"
    // stay separate cases. The septic row comes first in county-row to show that rows on other
    // topics are skipped. The last line passes auto for the zoning rows instead of a list.
    constexpr std::string_view body = R"typ(
#let county(status, zoning) = {
  let c = (fips: "1", state: "S", temp_min_f: 20)
  if status != none { c.insert("thow_status", status) }
  if zoning != none { c.insert("zoning", zoning) }
  c
}
#let thow(status, verified: none) = (topic: "thow", status: status, verified: verified)
#let other = (topic: "septic", status: "allowed", verified: 1)
#let cases = (
  county-row: (county(none, (other, thow("conditional"))), ()),
  county-unknown-then-state: (county(none, (thow("unknown"),)), (thow("prohibited", verified: 1),)),
  state-unverified: (county(none, ()), (thow("allowed", verified: 0),)),
  state-verified: (county(none, ()), (thow("allowed", verified: 1),)),
  state-no-regulation: (county(none, ()), (thow("no_regulation", verified: 1),)),
  status-unknown: (county("unknown", (thow("allowed"),)), ()),
  status-empty: (county("", (thow("allowed"),)), ()),
  status-set: (county("prohibited", (thow("allowed"),)), ()),
  no-zoning-key: (county(none, none), (thow("allowed", verified: 1),)),
  nothing-found: (county(none, ()), ()),
)
#for (key, (c, sz)) in cases { out(key, result(c, "tiny_home", state-zoning: sz)) }
#out("auto", result(county(none, ()), "tiny_home", state-zoning: auto))
)typ";
    // The result when no status is found, shared by the editions below. 20°F shows as −7°C in all
    // of them.
    const std::string unposted = "0.45|\"possible\"|With care|local rule not posted online: ask / −7°C winter nights";
    // Read when state-zoning is auto. The county in that case has no rows of its own, so an
    // "allowed" result can come from this file alone; with an empty list the same county stays
    // unposted, as nothing-found shows.
    const std::string data = R"({"state_zoning": [{"topic": "thow", "status": "allowed", "verified": 1}]})";
    const std::vector<VirtualFile> files = {text_file("data.json", data)};

    // In the UK a status that is missing, empty or "unknown" is filled, and a firm one is kept:
    // status-set stays prohibited although the county row says allowed. An "unknown" county row
    // does not end the search, so the national row decides. National rows count even when
    // unverified or "no_regulation". A county without a zoning key is not filled, even with a
    // verified national row at hand.
    auto uk = run_body("UK", body, files);
    check(uk, {
                  {"county-row", "0.7|\"good\"|Works|−7°C winter nights / rule: with conditions"},
                  {"county-unknown-then-state", "0.25|\"poor\"|Won't work|rule: not allowed / −7°C winter nights"},
                  {"state-unverified", "1.0|\"great\"|Works well|rule: allowed / −7°C winter nights"},
                  {"state-no-regulation", "1.0|\"great\"|Works well|rule: no local rule / −7°C winter nights"},
                  {"status-unknown", "1.0|\"great\"|Works well|rule: allowed / −7°C winter nights"},
                  {"status-empty", "1.0|\"great\"|Works well|rule: allowed / −7°C winter nights"},
                  {"status-set", "0.25|\"poor\"|Won't work|rule: not allowed / −7°C winter nights"},
                  {"no-zoning-key", unposted},
                  {"nothing-found", unposted},
                  {"auto", "1.0|\"great\"|Works well|rule: allowed / −7°C winter nights"},
              });
    // Japan follows the same path as the UK: past an unknown county row to the national one, and
    // unposted when neither has an answer.
    auto jp = run_body("JP", body, files);
    check(jp, {{"county-unknown-then-state", "0.25|\"poor\"|Won't work|rule: not allowed / −7°C winter nights"},
               {"nothing-found", unposted}});

    // Italy is stricter. A national row must be verified and give a firm status, so verified 0 and
    // "no_regulation" both leave the county unposted. An explicit "unknown" on the county also
    // stays as it is, while an empty status is still filled from the county's row. The wording
    // differs too: "conditional" and "prohibited" where the UK says "with conditions" and "not
    // allowed".
    auto it = run_body("IT", body, files);
    check(it, {
                  {"county-row", "0.7|\"good\"|Works|−7°C winter nights / rule: conditional"},
                  {"county-unknown-then-state", "0.25|\"poor\"|Won't work|rule: prohibited / −7°C winter nights"},
                  {"state-unverified", unposted},
                  {"state-verified", "1.0|\"great\"|Works well|rule: allowed / −7°C winter nights"},
                  {"state-no-regulation", unposted},
                  {"status-unknown", unposted},
                  {"status-empty", "1.0|\"great\"|Works well|rule: allowed / −7°C winter nights"},
                  {"no-zoning-key", unposted},
                  {"auto", "1.0|\"great\"|Works well|rule: allowed / −7°C winter nights"},
              });

    // Other editions never fill.
    auto au = run_body("AU", body, files);
    // The same two cases give an answer in Italy, from a county row and from a verified national
    // row, so staying unposted here shows that the edition, not the data, turns filling off.
    check(au, {{"county-row", unposted}, {"state-verified", unposted}});
}

}  // namespace
