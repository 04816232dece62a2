#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "qv/guides/edition.hpp"
#include "qv/guides/icons.hpp"
#include "qv/guides/plan.hpp"

using namespace qv::guides;
using qv::Json;

namespace {

std::string text_of(const VirtualFile& f) { return std::string(f.bytes.begin(), f.bytes.end()); }

// The world's files and its data document.
struct World {
    std::vector<VirtualFile> files;
    Json data;
    std::string data_text;
};

World world_of(const Json& plan) {
    auto files = plan_world(plan);
    EXPECT_TRUE(files.has_value()) << files.error().message;
    if (!files) return {};
    World w{*files, {}, {}};
    EXPECT_EQ(w.files.back().name, "data.json");
    w.data_text = text_of(w.files.back());
    w.data = Json::parse(w.data_text);
    return w;
}

std::string error_of(const Json& plan) {
    auto files = plan_world(plan);
    return files ? std::string("(no error)") : files.error().message;
}

std::vector<std::string> map_names(const World& w) {
    std::vector<std::string> names;
    for (const auto& f : w.files) {
        if (f.name.starts_with("maps/")) names.push_back(f.name);
    }
    return names;
}

}  // namespace

TEST(PlanDocument, OnlyAnObjectIsAPlan) {
    for (const char* text : {"[]", "\"plan\"", "3", "true", "false", "null"}) {
        EXPECT_EQ(error_of(Json::parse(text)), "the plan must be a JSON object") << text;
    }
}

TEST(PlanDocument, EmptyPlanGetsEveryDefault) {
    World w = world_of(Json::object());
    std::string ramp;
    for (const auto& c : ramp_table()) ramp += (ramp.empty() ? "\"" : ",\"") + c + "\"";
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
    for (std::size_t i = 0; i < ICONS.size(); ++i) {
        EXPECT_EQ(w.files[i].name, "icons/" + std::string(ICONS[i].name) + ".svg");
        EXPECT_EQ(text_of(w.files[i]), icon_path(ICONS[i].name, "#2f6b45"));
    }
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
    EXPECT_EQ(w.data["title"], "My Ondrel Plan");
    EXPECT_EQ(w.data["name"], "");
    EXPECT_EQ(w.data["why"], Json::parse(R"({"motives": [], "statement": "", "thinkers": []})"));
    EXPECT_EQ(w.data["checklist"], "not a list");
    EXPECT_TRUE(w.data["who"]["adults"].is_null());
    EXPECT_EQ(w.data["who"]["children"], 0);
    EXPECT_EQ(w.data["who"]["pets"], 3);
    EXPECT_EQ(w.data["how"]["wage"], 0);
    EXPECT_TRUE(w.data["how"]["renter"].is_null());
    EXPECT_EQ(w.data["progress"]["why"], Json::parse(R"({"done": 2, "total": 5})"));
    EXPECT_TRUE(w.data["progress"]["where"].is_null());
    EXPECT_EQ(w.data["progress"]["how"], Json::parse(R"({"done": 0, "total": 0})"));
    EXPECT_EQ(w.data["ramp"], Json(ramp_table()));
    EXPECT_NE(w.data_text.find(R"("extra":{"a":[1.5],"b":2})"), std::string::npos) << w.data_text;

    EXPECT_EQ(world_of(Json::parse(R"({"title": ""})")).data["title"], "");
}

TEST(PlanDocument, CountyMapsForUsCountyCodesOnly) {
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
    EXPECT_EQ(map_names(w), (std::vector<std::string>{"maps/c-06037.svg", "maps/c-48001.svg", "maps/c-06037.svg"}));
    const Json& c = w.data["where"]["counties"];
    EXPECT_EQ(c[0]["map"], "maps/c-06037.svg");
    EXPECT_EQ(c[0]["name"], "Los Angeles County");
    for (int i : {1, 2, 3, 4, 5}) EXPECT_FALSE(c[i].contains("map")) << c[i];
    EXPECT_EQ(c[6], "not a county");
    EXPECT_EQ(c[7]["map"], "maps/c-48001.svg");

    const std::string svg = text_of(w.files[0]);
    EXPECT_TRUE(svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"")) << svg.substr(0, 80);
    EXPECT_NE(svg.find("width=\"220\""), std::string::npos);
    EXPECT_NE(svg.find("fill=\"#d9a441\""), std::string::npos);

    // Counties that are not a list draw nothing and fail nothing.
    EXPECT_TRUE(map_names(world_of(Json::parse(R"({"where": {"counties": {"fips": "06037"}}})"))).empty());
}

TEST(PlanDocument, MapsComeFromTheUsEditionWhateverTheThreadCarried) {
    std::vector<std::string> names;
    std::thread([&] {
        set_thread_edition("CA");
        names = map_names(world_of(Json::parse(R"({"where": {"counties": [{"fips": "06037"}]}})")));
    }).join();
    EXPECT_EQ(names, std::vector<std::string>{"maps/c-06037.svg"});
}
