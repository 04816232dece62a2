/*
 * Follows a plan from JSON to printed page in two stages. The first half builds the typesetter's
 * input with plan_world, a list of map, icon and data files, and checks the defaults, the refusals
 * and the county maps in it. The second half typesets whole plans with plan_pdf, extracts the text
 * with the pdftotext and pdfinfo tools and looks for the sentences a reader would see. Plans
 * travel as loose JSON, so much of the work is telling null, missing, zero and wrongly typed
 * members apart.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "qv/guides/edition.hpp"
#include "qv/guides/icons.hpp"
#include "qv/guides/plan.hpp"
#include "render_support.hpp"

using namespace qv::guides;
using namespace qv::guides::testing;
using qv::Json;

namespace {

std::string text_of(const VirtualFile& f) { return std::string(f.bytes.begin(), f.bytes.end()); }

// The world's files and its data document.
struct World {
    // Kept in the order plan_world gives them: maps, then icons, then the data document.
    std::vector<VirtualFile> files;
    Json data;
    std::string data_text;
};

// Reports a refused plan as a failed expectation and returns an empty world, so the tests that
// follow see missing values.
World world_of(const Json& plan) {
    auto files = plan_world(plan);
    // The streamed message is evaluated just when the expectation fails, so error() isn't called
    // on a good result.
    EXPECT_TRUE(files.has_value()) << files.error().message;
    if (!files) return {};
    World w{*files, {}, {}};
    // The data document is read from the end of the list because the number of maps before it
    // varies.
    EXPECT_EQ(w.files.back().name, "data.json");
    w.data_text = text_of(w.files.back());
    w.data = Json::parse(w.data_text);
    return w;
}

std::string error_of(const Json& plan) {
    auto files = plan_world(plan);
    // The placeholder makes a plan that was wrongly accepted show up as a plain mismatch of texts.
    return files ? std::string("(no error)") : files.error().message;
}

// Keeps both order and repeats, which the county map test relies on.
std::vector<std::string> map_names(const World& w) {
    std::vector<std::string> names;
    for (const auto& f : w.files) {
        if (f.name.starts_with("maps/")) names.push_back(f.name);
    }
    return names;
}

}  // namespace

TEST(PlanDocument, OnlyAnObjectIsAPlan) {
    // Null is refused here, although a null section inside a plan is accepted and gets its
    // defaults.
    for (const char* text : {"[]", "\"plan\"", "3", "true", "false", "null"}) {
        EXPECT_EQ(error_of(Json::parse(text)), "the plan must be a JSON object") << text;
    }
}

TEST(PlanDocument, EmptyPlanGetsEveryDefault) {
    World w = world_of(Json::object());
    std::string ramp;
    // Writes the colours as JSON array items, with a comma before each but the first, to fit into
    // the expected text below.
    for (const auto& c : ramp_table()) ramp += (ramp.empty() ? "\"" : ",\"") + c + "\"";
    // The whole text is compared, so a new default, a changed number or a different key order
    // fails here. Keys are sorted and no white space is written.
    EXPECT_EQ(w.data_text,
              "{\"checklist\":[],\"date\":\"\",\"how\":{\"gear_high\":0,\"gear_low\":0,\"gear_source\":\"none\","
              "\"land\":null,\"land_acres\":1,\"launch\":[],\"monthly\":0,\"months_to_goal\":null,\"payoff\":null,"
              "\"phases\":[],\"renter\":3800,\"road_burn\":957,\"savings\":0,\"target\":null,\"tier\":null,"
              "\"wage\":20},\"name\":\"\",\"next_steps\":[],\"progress\":{\"how\":{\"done\":0,\"total\":0},"
              "\"what\":{\"done\":0,\"total\":0},\"where\":{\"done\":0,\"total\":0},\"who\":{\"done\":0,"
              "\"total\":0},\"why\":{\"done\":0,\"total\":0}},\"ramp\":[" +
                  ramp +
                  "],\"resources\":[],\"title\":\"My Ondrel Plan\",\"what\":{\"checks\":[],\"cost_high\":null,"
                  "\"cost_low\":null,\"designed\":false,\"dwelling\":null,\"energy\":null,\"extras\":[],"
                  "\"heat\":null,\"items\":[],\"owned\":[],\"preset\":null,\"water\":null},\"where\":{"
                  "\"checked_rules\":false,\"counties\":[],\"must_haves\":[]},\"who\":{\"adults\":1,"
                  "\"children\":0,\"community\":null,\"household\":null,\"note\":\"\",\"skills\":[]},"
                  "\"why\":{\"motives\":[],\"statement\":\"\",\"thinkers\":[]}}");
    EXPECT_EQ(w.data["ramp"].size(), 11u);

    // Sixteen icons in the table's order, then the data; no maps.
    ASSERT_EQ(w.files.size(), 17u);
    // With no maps the icon files start at index 0, so a file's index is also its index in the
    // icon table.
    for (std::size_t i = 0; i < ICONS.size(); ++i) {
        EXPECT_EQ(w.files[i].name, "icons/" + std::string(ICONS[i].name) + ".svg");
        EXPECT_EQ(text_of(w.files[i]), icon_path(ICONS[i].name, "#2f6b45"));
    }
    // Names the first and last icon outright, since the loop above would still pass if the table
    // itself were reordered.
    EXPECT_EQ(w.files[0].name, "icons/sun.svg");
    EXPECT_EQ(w.files[15].name, "icons/boondockers.svg");
}

TEST(PlanDocument, SectionsAndProgressMustBeObjects) {
    struct Case {
        const char* plan;
        const char* error;
    } cases[] = {
        {R"({"why": "to be free"})", "plan.why must be an object"},
        {R"({"where": []})", "plan.where must be an object"},
        {R"({"what": 0})", "plan.what must be an object"},
        {R"({"who": true})", "plan.who must be an object"},
        {R"({"how": "soon"})", "plan.how must be an object"},
        // The first bad section in document order is named.
        {R"({"how": 1, "who": 2})", "plan.who must be an object"},
        {R"({"progress": "half"})", "plan.progress must be an object"},
        {R"({"progress": [1, 2]})", "plan.progress must be an object"},
        {R"({"progress": 7, "why": 1})", "plan.why must be an object"},
    };
    // Sections are checked before progress, so a plan with both wrong is refused for its section.
    for (const auto& c : cases) EXPECT_EQ(error_of(Json::parse(c.plan)), c.error) << c.plan;
}

TEST(PlanDocument, NullsMissingMembersAndUnknownMembers) {
    World w = world_of(Json::parse(R"({
        "title": null, "name": null, "why": null, "checklist": "not a list", "extra": {"b": 2, "a": [1.5]},
        "who": {"adults": null, "pets": 3},
        "how": {"wage": 0, "renter": null},
        "progress": {"why": {"done": 2, "total": 5}, "where": null},
        "ramp": ["#000000"]
    })"));
    // A null title or section counts as missing and gets its default.
    EXPECT_EQ(w.data["title"], "My Ondrel Plan");
    EXPECT_EQ(w.data["name"], "");
    EXPECT_EQ(w.data["why"], Json::parse(R"({"motives": [], "statement": "", "thinkers": []})"));
    // Wrong types outside the sections and progress are passed on as they are, for the template to
    // deal with.
    EXPECT_EQ(w.data["checklist"], "not a list");
    // Inside a section null is kept, because there it can mean that a value is unknown. Just the
    // missing members, such as children below, are filled in.
    EXPECT_TRUE(w.data["who"]["adults"].is_null());
    EXPECT_EQ(w.data["who"]["children"], 0);
    EXPECT_EQ(w.data["who"]["pets"], 3);
    // Zero is a value of its own and must not be replaced by the default wage of 20.
    EXPECT_EQ(w.data["how"]["wage"], 0);
    EXPECT_TRUE(w.data["how"]["renter"].is_null());
    EXPECT_EQ(w.data["progress"]["why"], Json::parse(R"({"done": 2, "total": 5})"));
    // The same rule holds one level down: null stays, while the missing "how" gets zero of zero.
    EXPECT_TRUE(w.data["progress"]["where"].is_null());
    EXPECT_EQ(w.data["progress"]["how"], Json::parse(R"({"done": 0, "total": 0})"));
    // The ramp is not the plan's to choose, so the supplied one is overwritten.
    EXPECT_EQ(w.data["ramp"], Json(ramp_table()));
    // Unknown members are kept, with their keys sorted at each depth.
    EXPECT_NE(w.data_text.find(R"("extra":{"a":[1.5],"b":2})"), std::string::npos) << w.data_text;

    // An empty title is a title, unlike a null one, so the default does not replace it.
    EXPECT_EQ(world_of(Json::parse(R"({"title": ""})")).data["title"], "");
}

TEST(PlanDocument, CountyMapsForUsCountyCodesOnly) {
    // A map needs a code that is a string of five digits and belongs to a known county. 99999 has
    // the right form but gets no map, and the others fail on type, length, a letter or a trailing
    // blank.
    World w = world_of(Json::parse(R"({"where": {"counties": [
        {"fips": "06037", "name": "Los Angeles County", "map": "maps/elsewhere.svg"},
        {"fips": 6037, "map": "maps/c-06037.svg"},
        {"fips": "6037"},
        {"fips": "0603A"},
        {"fips": "06037 "},
        {"fips": "99999", "map": "stale.svg"},
        "not a county",
        {"fips": "48001"},
        {"fips": "06037"}
    ]}})"));
    // A county listed twice gets two files of the same name, in the order of the list.
    EXPECT_EQ(map_names(w), (std::vector<std::string>{"maps/c-06037.svg", "maps/c-48001.svg", "maps/c-06037.svg"}));
    const Json& c = w.data["where"]["counties"];
    // The map member is always set by the code: the plan's own path is replaced here, and dropped
    // from the counties below that get no map.
    EXPECT_EQ(c[0]["map"], "maps/c-06037.svg");
    EXPECT_EQ(c[0]["name"], "Los Angeles County");
    for (int i : {1, 2, 3, 4, 5}) EXPECT_FALSE(c[i].contains("map")) << c[i];
    EXPECT_EQ(c[6], "not a county");
    EXPECT_EQ(c[7]["map"], "maps/c-48001.svg");

    // Maps come before the icons, so the first file is the first county's map.
    const std::string svg = text_of(w.files[0]);
    EXPECT_TRUE(svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"")) << svg.substr(0, 80);
    EXPECT_NE(svg.find("width=\"220\""), std::string::npos);
    EXPECT_NE(svg.find("fill=\"#d9a441\""), std::string::npos);

    // Counties that are not a list draw nothing and fail nothing.
    EXPECT_TRUE(map_names(world_of(Json::parse(R"({"where": {"counties": {"fips": "06037"}}})"))).empty());
}

TEST(PlanDocument, MapsComeFromTheUsEditionWhateverTheThreadCarried) {
    std::vector<std::string> names;
    // The edition is stored per thread, so a thread of its own keeps "CA" from reaching other
    // tests. The names are read after join, when the thread has finished writing them.
    std::thread([&] {
        set_thread_edition("CA");
        names = map_names(world_of(Json::parse(R"({"where": {"counties": [{"fips": "06037"}]}})")));
    }).join();
    EXPECT_EQ(names, std::vector<std::string>{"maps/c-06037.svg"});
}

namespace {

// A typeset plan's text: `flow` in reading order with runs of white space
// made single blanks (for sentences), `dense` without any white space (for
// labels set with wide tracking, which the text extraction splits).
struct PlanPdf {
    // The page count comes from the typesetter's own result and not from the extracted text.
    std::uint64_t pages = 0;
    std::string flow;
    std::string dense;
    std::string info;
};

// Typesets a plan and reads it back through the command line tools, which have to be installed. A
// failed run returns no pages and no text, so the caller's expectations fail as well.
PlanPdf typeset(const Json& plan) {
    // Has to come before plan_pdf, which does the typesetting.
    use_build_sidecar();
    auto pdf = plan_pdf(plan);
    EXPECT_TRUE(pdf.has_value()) << pdf.error().message;
    if (!pdf) return {};
    // Must outlive the calls to the tools below, since they read the file inside it.
    TempDir dir;
    auto path = write_pdf(dir, *pdf).string();
    PlanPdf out{pdf->pages, {}, {}, run("pdfinfo '" + path + "' 2>/dev/null")};
    // The form feed marks a page break in the extracted text. Treating it as a blank lets a
    // sentence that crosses lines or pages still be found in one piece.
    auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\f' || c == '\t'; };
    for (char c : run("pdftotext '" + path + "' -")) {
        // A blank is added just after a visible character, so runs shrink to one and leading white
        // space disappears.
        if (!blank(c)) out.flow += c;
        else if (!out.flow.empty() && out.flow.back() != ' ') out.flow += ' ';
    }
    for (char c : run("pdftotext -layout '" + path + "' -")) {
        if (!blank(c)) out.dense += c;
    }
    return out;
}

Json filled_plan() {
    std::ifstream in(QV_PLAN_FIXTURE);
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

// The empty plan with one first-choice county, and the patch applied on top.
Json plan_with_county(const Json& county_patch, const Json& plan_patch = Json::object()) {
    Json county = {{"fips", "41035"}, {"name", "Test County"}, {"state", "OR"}, {"state_name", "Oregon"},
                   {"primary", true}, {"score", 6.0}, {"zoning", Json::array()}};
    // A case that writes {} passes a null value and not an empty object. Merging a null patch
    // would replace the whole county with null, hence the check.
    if (county_patch.is_object()) county.merge_patch(county_patch);
    Json plan = Json::object();
    plan["where"]["counties"] = Json::array({county});
    // The patch is merged member by member, so one that sets "how" leaves the county in place. An
    // array in a patch would replace the old array whole.
    if (plan_patch.is_object()) plan.merge_patch(plan_patch);
    return plan;
}

void expect_contains(const std::string& text, const std::vector<std::string>& parts, const std::string& what) {
    // Expectations do not stop at the first failure, so one run lists each missing part.
    for (const auto& p : parts) EXPECT_NE(text.find(p), std::string::npos) << what << ": missing \"" << p << "\"";
}

}  // namespace

TEST(PlanPdf, EmptyPlanPrintsEveryFallback) {
    PlanPdf pdf = typeset(Json::object());
    EXPECT_EQ(pdf.pages, 7u);
    // The hours follow from the defaults: $957 a month is 957 × 12 / 52, about $221 a week, or 11
    // hours at $20. The renter's $3,800 comes to about $877 a week, or 44 hours.
    expect_contains(pdf.flow,
                    {"My Ondrel Plan", "MASTER PLAN", "Still deciding", "Not chosen yet",
                     "Dwelling to be chosen", "No Simulator design yet", "Household to be decided", "1 adult", "0%",
                     "0 of 0 key items in place. The checklist at the back lists what's left.",
                     // Why
                     "Write your why in the Plan view: one or two sentences about what a good ordinary day looks like.",
                     "No guiding voices chosen yet.",
                     // Where
                     "The county we're aiming for.", "No county chosen yet. Search or use the Ondrel Map",
                     // What
                     "Our dwelling with the systems laid out in the Quorvel Simulator.",
                     "No Simulator design yet. Open the Simulator from the Plan view",
                     // Who
                     "Not decided yet", "No community path chosen yet.", "Carpentry", "Gardening",
                     "Solar & electrical", "Plumbing & water", "First aid", "Mechanics", "Cooking & preserving",
                     // How
                     "Our budget and timeline.", "Not priced yet", "Included above or not needed", "$957/mo",
                     "$3,800/mo", "At $20/h that's about 11 hours of work a week, against 44 as a renter.",
                     // Next
                     "The master checklist", "Start small. Start now."},
                    "empty plan");
    // These labels are set with wide gaps between letters, so they are compared with the white
    // space removed.
    expect_contains(pdf.dense,
                    {"01·WHY", "02·WHERE", "03·WHAT", "04·WHO", "05·HOW", "06·NEXT", "QUORVEL·MASTERPLAN·MYONDRELPLAN",
                     "Prepared.Planningestimates,notfinancialorlegaladvice."},
                    "empty plan labels");
    // Without a name the byline must vanish, and with no steps so must the heading, so that
    // neither is left hanging.
    EXPECT_EQ(pdf.flow.find("Prepared by"), std::string::npos);
    EXPECT_EQ(pdf.flow.find("Next steps"), std::string::npos);
    // With no name in the plan, the document's author falls back to the default one.
    expect_contains(pdf.info, {"My Ondrel Plan · Quorvel master plan", "Author:          Quorvel"}, "metadata");
}

TEST(PlanPdf, FilledPlanChapters) {
    PlanPdf pdf = typeset(filled_plan());
    EXPECT_EQ(pdf.pages, 7u);
    // The sentences mix plan values with derived ones. At $2,400 an acre, $10,000 buys 4.17 acres,
    // printed as roughly 4. A single disaster takes the singular form, and large sums are
    // shortened to thousands.
    expect_contains(
        pdf.flow,
        {// Cover
         "The Fernwood Homestead Plan", "Prepared by Mara & Tomas Fernwood", "Own our land outright · Grow most "
         "of our food · Slow mornings · Kids outdoors", "Oregon · Ondrel Score 7.6 · +1 on the shortlist",
         "Gear $18.4k–$33.1k · 6,349 Wh solar a day", "2 adults, 2 children · Join a land co-op", "64%",
         "7 of 11 key items in place.",
         // Why: monograms of two words, and of a one-letter name outside ASCII
         "— Mara & Tomas Fernwood", "AF", "ÉR", "Read: Half a Hill (1952) · The Winter Ledger (1961)",
         // Where
         "Our first choice, with 1 more on the shortlist for comparison.",
         "Oregon · Rural · #3 in the state by Ondrel Score · 69,413 people", "$289k", "$1,150/mo", "$58.4k",
         "5.2 h", "FIG. 1 · KLAMATH COUNTY WITHIN OREGON", "Not verified yet: call the planning office",
         "From the Quorvel 2026 data pack.", "We've confirmed these with the county.",
         "Water. 30 in of rain a year: a 1,000 sq ft roof catches about 15,000 gallons, so plan rain plus a well or "
         "hauled water.",
         "Winter. Coldest-month nights average 15°F. Freezing nights are routine; insulate water lines and keep a "
         "small stove.",
         "Land. About $2,400 an acre, so $10,000 buys roughly 4 acres.",
         "Risk. 1 federal disaster declaration in ten years.", "The shortlist side by side", "OR · first choice",
         // What
         "A tiny house, starting from the Off-Grid Cabin design with the systems laid out in the Quorvel Simulator, "
         "sized for Klamath County's sun, rain and winters.",
         "1,600 W of panels × 5 sun hours", "50 days for the household", "need ≈ 18,000 at 15°F",
         "14,952 gal / yr", "10.2 kWh", "FIG. 2 · DAILY POWER, YEARLY WATER AND WINTER HEAT, AS DESIGNED",
         "Solar panel 400 W ×4", "$12k–$25k", "OTHER Permits", "Already owned: Chainsaw, Garden tools.",
         // Who
         "2 adults and 2 children", "Share tools, labour and a well", "Sewing",
         "Tomas's mother may join in year two.",
         // How
         "The Homestead tier of the Zero Dollar Ondrel Plan, aiming to move by January 2028.",
         "From our Simulator design", "5 acres in Klamath County", "$1,200/mo", "13 months", "$2,957/mo",
         "At $20/h that's about 11 hours of work a week, against 44 as a renter.",
         // Next
         "Check the rules. Call the planning office of Klamath County", "DAY 14 Get quotes for the land loan",
         "Made with Quorvel, the platform for alternative living · quorvel.com"},
        "filled plan");
    // A checklist entry must name its section in capitals to be listed.
    EXPECT_EQ(pdf.flow.find("Lower-case section entry"), std::string::npos);
    // The name on the cover also becomes the author in the document's metadata.
    expect_contains(pdf.info, {"Author:          Mara & Tomas Fernwood"}, "metadata");
}

TEST(PlanPdf, RainWinterAndReadiness) {
    // Each case patches one test county, or the budget beside it, to sit on one side of a wording
    // rule. Rain changes its advice between 36.6 and 36.7 inches, with gallons printed in
    // hundreds. Nights of 14.9°F call for a wood stove, where the filled plan's 15°F still gets
    // the small one. Land at $4,000 an acre gives 2.5 acres, so the half is kept.
    struct Case {
        Json county;
        Json plan;
        std::vector<std::string> expected;
    } cases[] = {
        {{{"rainfall_in", 36.6}}, {}, {"catches about 18,200 gallons, so plan rain plus a well or hauled water."}},
        {{{"rainfall_in", 36.7}}, {}, {"catches about 18,300 gallons, enough to live on with good storage."}},
        {{{"temp_min_f", 14.9}}, {}, {"Budget for a wood stove, insulation and freeze-proof water lines."}},
        {{{"temp_min_f", 30}}, {}, {"Coldest-month nights average 30°F. Mild; a small heater covers cold snaps."}},
        {{{"land_cost_per_acre", 4000}, {"disasters_10y", 0}},
         {},
         {"$10,000 buys roughly 2.5 acres.", "Risk. No federal disaster declarations in ten years."}},
        {{}, {{"how", {{"months_to_goal", 0}, {"payoff", 100}}}}, {"Now", "$1,057/mo"}},
    };
    // The county patch labels a failure; in the last case it prints as null, because that case
    // changes just the budget: zero months prints as "Now", and 957 + 100 gives $1,057.
    for (const auto& c : cases) expect_contains(typeset(plan_with_county(c.county, c.plan)).flow, c.expected, c.county.dump());
}

// Ordinary input that cannot be scaled or named prints without that figure.
TEST(PlanPdf, FiguresWithoutABasePrintWithoutThem) {
    // Hours are cost divided by wage, so a wage of zero has no answer. The sentence is left out
    // and the two monthly costs still print.
    PlanPdf no_wage = typeset(Json::parse(R"({"how": {"wage": 0}})"));
    EXPECT_EQ(no_wage.pages, 7u);
    EXPECT_EQ(no_wage.flow.find("hours of work"), std::string::npos);
    expect_contains(no_wage.flow, {"$957/mo", "$3,800/mo"}, "wage 0");

    // A renter's cost of zero can be divided, so here the sentence stays and compares against 0
    // hours.
    PlanPdf no_renter = typeset(Json::parse(R"({"how": {"renter": 0}})"));
    EXPECT_EQ(no_renter.pages, 7u);
    expect_contains(no_renter.flow, {"$0/mo", "against 0 as a renter."}, "renter 0");

    PlanPdf land_only = typeset(Json::parse(R"({"how": {"land": 12000, "land_acres": 5}})"));
    EXPECT_EQ(land_only.pages, 7u);
    expect_contains(land_only.flow, {"$12,000", "5 acres"}, "land without a county");
    // The plan names no county, so the text must end at the acres and not run on into an empty
    // place name.
    EXPECT_EQ(land_only.flow.find("5 acres in"), std::string::npos);
}

// An unknown cost prints as unknown with the plan's reason, never as $0 or "Now".
TEST(PlanPdf, UnknownCostsSayWhy) {
    // Both notes stand in for figures that are null. Without a note, a missing land price prints
    // the "Included above" wording seen in the empty plan, which would be wrong for a price that
    // is unknown.
    PlanPdf pdf = typeset(Json::parse(R"({"how": {"gear_low": null, "gear_high": null, "gear_source": "none",
        "months_to_goal": null, "months_note": "Unknown: no land price in this pack",
        "land": null, "land_note": "No land price in this pack"}})"));
    expect_contains(pdf.flow, {"Unknown: no land price in this pack", "No land price in this pack", "Not priced yet"},
                    "unknown costs");
    EXPECT_EQ(pdf.flow.find("Included above or not needed"), std::string::npos);
    // With the white space gone, an amount and the label after it run together, so this finds a $0
    // printed right before "Not priced yet".
    EXPECT_EQ(pdf.dense.find("$0Notpricedyet"), std::string::npos);
}

TEST(PlanPdf, MonogramsTakeCharacters) {
    // One word gives its first two characters, or one if it has no more; several words give the
    // initials of the first and last. Characters are counted and not bytes: É takes two bytes in
    // UTF-8, so cutting by bytes would print it alone or break it. The last name also checks that
    // "&" and the bracket are passed over, giving HF.
    Json plan = Json::parse(R"json({"why": {"thinkers": [
        {"name": "Émile", "dates": "", "role": "", "idea": "", "works": []},
        {"name": "Q", "dates": "", "role": "", "idea": "", "works": []},
        {"name": "Añu", "dates": "", "role": "", "idea": "", "works": []},
        {"name": "Hana & Sol (the Fernwoods)", "dates": "", "role": "", "idea": "", "works": []}
    ]}})json");
    PlanPdf pdf = typeset(plan);
    expect_contains(pdf.flow, {"Ém", "Q", "Añ", "HF"}, "monograms");
}

TEST(PlanPdf, TemplateFaultsComeBackAsTypesettingErrors) {
    // A number as title gets past the plan checks, which look at the sections and progress, and
    // fails in the template. The caller must receive that as an error value with a fixed prefix.
    auto pdf = plan_pdf(Json::parse(R"({"title": 12})"));
    ASSERT_FALSE(pdf.has_value());
    EXPECT_TRUE(pdf.error().message.starts_with("typesetting failed: ")) << pdf.error().message;
}
