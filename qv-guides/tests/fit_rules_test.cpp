/*
 * Checks the fit rules embedded in the guides: first that their bytes equal the source file on
 * disk, then that the parsed JSON holds the agreed lists, values and cross-references. Both tests
 * read through one helper that turns a missing resource into an empty string. The second test uses
 * the raw text for key order and the parsed tree for the rest. It pins counts, positions and whole
 * rules, so an edit to the rules usually needs a matching edit here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "qv/file.hpp"
#include "qv/guides/resources.hpp"
#include "qv/rows.hpp"

using namespace qv::guides;

namespace {

std::string embedded_rules() {
    auto bytes = embedded_resource("systems-fit.json");
    return bytes ? std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()) : std::string();
}

}  // namespace

TEST(FitRules, GuidesCarryTheInterfacesFileByteForByte) {
    auto source = qv::read_file(QV_FIT_RULES);
    ASSERT_TRUE(source.has_value());
    std::string text = embedded_rules();
    EXPECT_EQ(text, std::string(reinterpret_cast<const char*>(source->data()), source->size()));
    // Two empty strings would also compare equal above, so a missing resource beside an empty
    // source file is ruled out here.
    ASSERT_FALSE(text.empty());
    // Every line ends in CRLF.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        // The test for at > 0 comes first so that a line feed at byte 0 fails without reading
        // before the start of the text.
        ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "bare LF at byte " << at;
    }
}

TEST(FitRules, DocumentHasTheAgreedShape) {
    qv::Json doc = qv::Json::parse(embedded_rules());
    // The parsed object loses key order; check it on the text.
    std::string text = embedded_rules();
    std::size_t last = 0;
    for (const char* key : {"\"_about\"", "\"derived\"", "\"levels\"", "\"systems\"", "\"crops\"", "\"livestock\"", "\"scores\""}) {
        std::size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, last) << key;
        last = at;
    }
    // Seven entries against the seven names searched above leave no room for an extra top-level
    // key.
    EXPECT_EQ(doc.size(), 7u);
    EXPECT_EQ(doc["scores"], qv::Json::parse(R"({"good": 1, "ok": 0.6, "fair": 0.3})"));
    EXPECT_EQ(doc["levels"], qv::Json::parse(R"([
        {"id": "great", "min": 0.85, "label": "Great fit"}, {"id": "good", "min": 0.58, "label": "Good fit"},
        {"id": "possible", "min": 0.3, "label": "Possible"}, {"id": "poor", "min": 0, "label": "Poor fit"}])"));
    EXPECT_EQ(doc["systems"].size(), 11u);
    EXPECT_EQ(doc["crops"].size(), 15u);
    EXPECT_EQ(doc["livestock"].size(), 8u);

    std::set<std::string> ids, models, pictures(SYSTEM_MODELS.begin(), SYSTEM_MODELS.end());
    std::vector<std::string> capped, vetoed;
    for (const char* list : {"systems", "crops", "livestock"}) {
        for (const auto& rule : doc[list]) {
            std::string id = rule["id"];
            ids.insert(id);
            models.insert(rule["model"].get<std::string>());
            EXPECT_TRUE(embedded_resource("systems/" + rule["model"].get<std::string>() + ".png")) << id;
            if (rule.contains("cap")) capped.push_back(id + "=" + rule["cap"].dump());
            ASSERT_FALSE(rule["factors"].empty()) << id;
            for (const auto& f : rule["factors"]) {
                int w = f["weight"];
                EXPECT_TRUE(w >= 1 && w <= 3) << id;
                EXPECT_NE(f["say"].get<std::string>().find("{v}"), std::string::npos) << id;
                if (f.value("veto", false)) vetoed.push_back(id + "." + f["field"].get<std::string>());
            }
        }
    }
    // The lists hold 11 + 15 + 8 = 34 rules, so an id repeated within a list or across two lists
    // would shrink the set and fail.
    EXPECT_EQ(ids.size(), 34u);
    // Equality works both ways: a rule naming an unlisted model fails, and so does a listed model
    // that no rule uses.
    EXPECT_EQ(models, pictures);
    EXPECT_EQ(capped, (std::vector<std::string>{"wind=0.8", "ram_pump=0.8"}));
    EXPECT_EQ(vetoed, std::vector<std::string>{"earthship.rainfall_in"});

    // A few rules in full, one of each factor kind.
    auto rule = [&](const char* list, std::size_t i) { return doc[list][i]; };
    // Whole objects are compared, so an added or dropped key fails too. The indexes are positions
    // in the file, and inserting a rule earlier in a list shifts them.
    EXPECT_EQ(rule("systems", 0)["factors"][1], qv::Json::parse(R"({"field": "rainfall_in", "weight": 3,
        "good": [5, 25], "ok": [0, 38], "fair": [0, 40], "veto": true, "say": "{v} in rain"})"));
    EXPECT_EQ(rule("crops", 14)["factors"][1], qv::Json::parse(R"({"field": "terrain", "weight": 1,
        "good": ["Plains", "Grassland", "Farmland", "Flat", "Gently rolling"], "ok": ["Rolling", "Mixed"],
        "fair": ["Forest", "Mountains", "Hills"], "match": true, "say": "{v}"})"));
    EXPECT_EQ(rule("systems", 8)["factors"][0], qv::Json::parse(R"({"field": "thow_status", "weight": 3,
        "good": ["allowed", "no_regulation"], "ok": ["conditional"], "say": "county rule: {v}"})"));
    EXPECT_EQ(rule("systems", 3)["what"], "A small turbine for winter and night power. Rated from terrain only "
                                          "(no measured wind yet), so never above good: check NREL's wind maps for your site.");
}
