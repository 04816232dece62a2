/*
 * Checks the drawings that guides and plans place by name, and the colour ramp used on maps. The
 * tests strip the shared SVG wrapper from a document and look at the shapes inside, and they scan
 * the templates' own text so that a name used there without a drawing fails here and not in a
 * printed page. An unknown name is no error in this code: it gives an empty drawing, which is why
 * the scans matter.
 */
#include <gtest/gtest.h>

#include "qv/guides/icons.hpp"
#include "qv/guides/geo/svg.hpp"

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

using namespace qv::guides;

namespace {

// The stroke colour is part of this opening tag, so it matches just the documents drawn in
// #4a5a4e.
const std::string kHead =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="24" height="24" fill="none" stroke="#4a5a4e" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round">)";

// Cuts off the opening tag and the six characters of the closing one, leaving the shapes.
std::string content_of(const std::string& doc, const std::string& head = kHead) {
    EXPECT_EQ(doc.substr(0, head.size()), head);
    EXPECT_TRUE(doc.ends_with("</svg>"));
    return doc.substr(head.size(), doc.size() - head.size() - 6);
}

// A body is a run of self-closing shape elements with quoted attributes, and
// every path starts with a move.
bool well_formed_body(const std::string& body) {
    // Deleting each match must leave nothing, so stray text, blanks between elements or a nested
    // element fail the body.
    static const std::regex element(R"re(<(path|circle|rect|line|polyline|polygon|ellipse)( [a-z-]+="[^"<>]*")+/>)re");
    static const std::regex path_data(R"re(<path d="([^"]*)")re");
    // An empty body would also leave nothing after the deletion, so it has to be refused first.
    if (body.empty()) return false;
    const std::string rest = std::regex_replace(body, element, "");
    if (!rest.empty()) return false;
    for (std::sregex_iterator it(body.begin(), body.end(), path_data), end; it != end; ++it) {
        const std::string d = (*it)[1];
        // Refusing empty path data also rejects the blank path that an unknown settlement class
        // draws.
        if (d.empty() || (d[0] != 'M' && d[0] != 'm')) return false;
    }
    return true;
}

// A file that can't be opened gives an empty string, so callers must check for content before they
// trust a scan.
std::string read_text(const char* path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every capture of the pattern's first group in the text.
std::set<std::string> captures(const std::string& text, const std::string& pattern) {
    std::set<std::string> out;
    const std::regex re(pattern);
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) out.insert((*it)[1]);
    return out;
}

}  // namespace

TEST(Icons, EveryIconIsAWellFormedDocumentUnderAUniqueName) {
    ASSERT_FALSE(ICONS.empty());
    std::set<std::string_view> names;
    for (const Icon& icon : ICONS) {
        EXPECT_FALSE(icon.name.empty());
        // Insertion reports false for a name already in the set, which is how a duplicate shows.
        EXPECT_TRUE(names.insert(icon.name).second) << "two icons named " << icon.name;
        const std::string doc = icon_path(icon.name, "#4a5a4e");
        const std::string body = content_of(doc);
        EXPECT_EQ(body, icon.body) << icon.name;
        EXPECT_TRUE(well_formed_body(body)) << icon.name << ": " << body;
        EXPECT_EQ(doc.find('\n'), std::string::npos) << icon.name;
    }
}

// The templates place icons by name: each name they use must draw something.
TEST(Icons, TableHoldsEveryNameTheTemplatesUse) {
    const std::string body = read_text(QV_GUIDE_BODY_TEMPLATE), plan = read_text(QV_PLAN_TEMPLATE);
    ASSERT_FALSE(body.empty());
    ASSERT_FALSE(plan.empty());
    std::set<std::string> used = captures(body, R"re(ico\("([A-Za-z]+)")re");
    // The list is read up to the first closing bracket, so it must hold no nested brackets in the
    // template.
    const auto list_at = body.find("#let icon-names = (");
    ASSERT_NE(list_at, std::string::npos);
    const std::string list = body.substr(list_at, body.find(')', list_at) - list_at);
    for (const auto& names : {captures(list, R"re("([A-Za-z]+)")re"), captures(plan, R"re(ico\("([A-Za-z]+)")re"),
                              captures(plan, R"re(flow\("([A-Za-z]+)")re"), captures(plan, R"re(icons/([A-Za-z]+)\.svg)re")}) {
        used.insert(names.begin(), names.end());
    }
    // Guards the scan itself. If a template changed its way of calling icons, the patterns would
    // match less and the check below would pass on a smaller set.
    for (const char* expected : {"phone", "sun", "drop", "thermoLow", "people", "wikipedia"}) {
        EXPECT_TRUE(used.contains(expected)) << "the template scan lost " << expected;
    }
    for (const std::string& name : used) {
        EXPECT_NE(content_of(icon_path(name, "#4a5a4e")), "") << name << " is used by a template but has no icon";
    }
}

TEST(Icons, SunDocument) {
    std::string doc = icon_path("sun", "#4a5a4e");
    EXPECT_EQ(content_of(doc),
              R"(<circle cx="12" cy="12" r="4"/><path d="M12 2.5v2M12 19.5v2M2.5 12h2M19.5 12h2M5.3 5.3l1.4 1.4M17.3 17.3l1.4 1.4M5.3 18.7l1.4-1.4M17.3 6.7l1.4-1.4"/>)");
    EXPECT_EQ(doc.find('\n'), std::string::npos);
}

TEST(Icons, UnknownNamesGiveEmptyContent) {
    // Lookup is exact: case and trailing blanks count.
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
        // An unknown class gives a path with empty data, unlike an unknown icon, which gives no
        // element.
        EXPECT_EQ(content_of(settlement_pictogram(c, "#4a5a4e")), R"(<path d=""/>)") << c;
    }
    // Every class the guides name has a drawing of its own.
    const std::string body = read_text(QV_GUIDE_BODY_TEMPLATE);
    const auto at = body.find("#let settle-names = (");
    ASSERT_NE(at, std::string::npos);
    const auto keys = captures(body.substr(at, body.find(')', at) - at), R"re(([a-z_]+): ")re");
    // The count catches a class listed twice in the table, which the comparison of sets below
    // would hide.
    EXPECT_EQ(keys.size(), SETTLEMENT_CLASSES.size());
    std::set<std::string> drawn;
    for (const SettlementClass& c : SETTLEMENT_CLASSES) {
        EXPECT_TRUE(well_formed_body(content_of(settlement_pictogram(c.key, "#4a5a4e")))) << c.key;
        drawn.insert(std::string(c.key));
    }
    EXPECT_EQ(drawn, keys);
}

TEST(Ramp, ElevenColours) {
    // Entries are a tenth apart and blend neighbouring stops. Position 0.3 lies 0.4 of the way
    // from the stop at 0.22 (#c9804c) to the one at 0.42 (#d9a441): red 201 + 0.4 × 16 rounds to
    // 207, the cf of the fourth entry.
    EXPECT_EQ(ramp_table(), (std::vector<std::string>{"#c8553d", "#c86944", "#c97c4b", "#cf8e48", "#d7a042", "#caa958",
                                                      "#b8af74", "#9ca474", "#7f966c", "#577a53", "#2f5d3a"}));
    // Clamped outside 0..1; a threshold value belongs to the lower segment and hits its stop.
    EXPECT_EQ(ramp_colour(-3), "#c8553d");
    EXPECT_EQ(ramp_colour(7), "#2f5d3a");
    EXPECT_EQ(ramp_colour(0.42), "#d9a441");
    EXPECT_EQ(ramp_colour(0.22), "#c9804c");
}
