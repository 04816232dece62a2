#include <gtest/gtest.h>

#include "qv/guides/icons.hpp"
#include "qv/guides/geo/svg.hpp"

using namespace qv::guides;

namespace {

const std::string kHead =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="24" height="24" fill="none" stroke="#4a5a4e" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round">)";

std::string content_of(const std::string& doc, const std::string& head = kHead) {
    EXPECT_EQ(doc.substr(0, head.size()), head);
    EXPECT_TRUE(doc.ends_with("</svg>"));
    return doc.substr(head.size(), doc.size() - head.size() - 6);
}

}  // namespace

TEST(Icons, TableHasTheExactBodies) {
    const std::size_t lengths[] = {149, 77, 102, 104, 136, 144, 62, 63, 62, 159, 131, 85, 163, 64, 97, 163};
    const char* names[] = {"sun",    "thermo", "thermoLow", "snow",      "cloudSnow", "phone",
                           "drop",   "alert",  "shield",    "people",    "wikipedia", "zillow",
                           "landwatch", "hipcamp", "harvesthosts", "boondockers"};
    for (std::size_t i = 0; i < ICONS.size(); ++i) {
        EXPECT_EQ(ICONS[i].name, names[i]);
        EXPECT_EQ(ICONS[i].body.size(), lengths[i]) << names[i];
    }
}

TEST(Icons, SunDocument) {
    std::string doc = icon_path("sun", "#4a5a4e");
    EXPECT_EQ(content_of(doc),
              R"(<circle cx="12" cy="12" r="4"/><path d="M12 2.5v2M12 19.5v2M2.5 12h2M19.5 12h2M5.3 5.3l1.4 1.4M17.3 17.3l1.4 1.4M5.3 18.7l1.4-1.4M17.3 6.7l1.4-1.4"/>)");
    EXPECT_EQ(doc.find('\n'), std::string::npos);
}

TEST(Icons, UnknownNamesGiveEmptyContent) {
    for (const char* name : {"Sun", "sun ", "thermolow", "cloudsnow", "", "facebook"}) {
        EXPECT_EQ(content_of(icon_path(name, "#4a5a4e")), "") << name;
    }
}

TEST(Icons, StrokeIsWrittenUnchanged) {
    EXPECT_NE(icon_path("drop", "#F6F3EA"), icon_path("drop", "#f6f3ea"));
    EXPECT_NE(icon_path("drop", "#F6F3EA").find(R"(stroke="#F6F3EA")"), std::string::npos);
}

TEST(Pictograms, ClassesAndUnknowns) {
    EXPECT_EQ(content_of(settlement_pictogram("peri_urban", "#4a5a4e")),
              R"(<path d="M2 21h20M4 21v-6l4-4 4 4v6M7 21v-3h2v3M14 16h7M14 18.5h7M15 14v7M18 14v7"/>)");
    for (const char* c : {"city", "Rural", "peri-urban", ""}) {
        EXPECT_EQ(content_of(settlement_pictogram(c, "#4a5a4e")), R"(<path d=""/>)") << c;
    }
    const std::size_t lengths[] = {119, 89, 70, 72, 78, 67};
    const char* keys[] = {"megacity", "urban", "suburban", "peri_urban", "rural", "remote"};
    for (std::size_t i = 0; i < SETTLEMENT_CLASSES.size(); ++i) {
        EXPECT_EQ(SETTLEMENT_CLASSES[i].key, keys[i]);
        EXPECT_EQ(SETTLEMENT_CLASSES[i].path_data.size(), lengths[i]);
    }
}

TEST(Ramp, ElevenColours) {
    EXPECT_EQ(ramp_table(), (std::vector<std::string>{"#c8553d", "#c86944", "#c97c4b", "#cf8e48", "#d7a042", "#caa958",
                                                      "#b8af74", "#9ca474", "#7f966c", "#577a53", "#2f5d3a"}));
    // Clamped outside 0..1; a threshold value belongs to the lower segment and hits its stop.
    EXPECT_EQ(ramp_colour(-3), "#c8553d");
    EXPECT_EQ(ramp_colour(7), "#2f5d3a");
    EXPECT_EQ(ramp_colour(0.42), "#d9a441");
    EXPECT_EQ(ramp_colour(0.22), "#c9804c");
}
