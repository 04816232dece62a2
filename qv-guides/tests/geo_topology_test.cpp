#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "qv/guides/edition.hpp"
#include "qv/guides/geo/topology.hpp"

using namespace qv::guides;

namespace {

// A topology with the given objects and arcs around the transform of the
// worked example (scale 2 x 3, translate 10, 20).
std::string doc(const std::string& objects, const std::string& arcs = "[[[1,1],[2,0],[0,3]],[[5,5]],[[3,4],[1,1]]]") {
    return R"({"type":"Topology","transform":{"scale":[2,3],"translate":[10,20]},"objects":)" + objects +
           R"(,"arcs":)" + arcs + "}";
}

std::string counties(const std::string& geometries) {
    return R"({"counties":{"type":"GeometryCollection","geometries":)" + geometries + "}}";
}

MapShapes decode_ok(const std::string& text) {
    auto shapes = decode_topology(text);
    EXPECT_TRUE(shapes.has_value()) << (shapes ? "" : shapes.error().message);
    return shapes ? std::move(*shapes) : MapShapes{};
}

}  // namespace

TEST(Topology, DecodesDeltaArcsThroughTheTransform) {
    auto s = decode_ok(doc(counties(R"([{"type":"Polygon","id":"a","arcs":[[0],[1]]}])")));
    ASSERT_EQ(s.counties.count("a"), 1u);
    const Rings& rings = s.counties.at("a");
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0], (Ring{{12, 23}, {16, 23}, {16, 32}}));
    EXPECT_EQ(rings[1], (Ring{{20, 35}}));
}

TEST(Topology, RingsJoinArcsAndFollowReverseReferences) {
    // Arc 2 starts where arc 0 ends: (16, 32); the joint appears once.
    auto s = decode_ok(doc(counties(
        R"([{"type":"Polygon","id":"joined","arcs":[[0,2]]},{"type":"Polygon","id":"reversed","arcs":[[-1]]},)"
        R"({"type":"MultiPolygon","id":"odd","arcs":[[[3.0]],[["x"]],7,[5]]}])")));
    EXPECT_EQ(s.counties.at("joined")[0], (Ring{{12, 23}, {16, 23}, {16, 32}, {18, 35}}));
    EXPECT_EQ(s.counties.at("reversed")[0], (Ring{{16, 32}, {16, 23}, {12, 23}}));
    // A real or a text reference counts as arc 0; a polygon that is not a list
    // yields nothing; a ring reference list that is not a list is one empty ring.
    const Rings& odd = s.counties.at("odd");
    ASSERT_EQ(odd.size(), 3u);
    EXPECT_EQ(odd[0], (Ring{{12, 23}, {16, 23}, {16, 32}}));
    EXPECT_EQ(odd[1], odd[0]);
    EXPECT_TRUE(odd[2].empty());
}

TEST(Topology, AreaMapsAndTheNation) {
    auto s = decode_ok(doc(
        R"({"nation":{"geometries":[{"type":"MultiPolygon","arcs":[[[0]],[[1]]]}]},)"
        R"("states":{"geometries":[{"type":"Polygon","arcs":[[0]]},{"type":"Polygon","id":"s","arcs":[[0]]},)"
        R"({"type":"Polygon","id":"s","arcs":[[1]]},{"type":"Point","id":"p","arcs":[0]},{"type":"Polygon","id":"none"},)"
        R"({"type":"Polygon","id":null,"arcs":[[0]]}]},"rivers":{"geometries":[]}})"));
    EXPECT_EQ(s.nation.size(), 2u);
    EXPECT_TRUE(s.counties.empty());
    // No id: skipped; the later of two equal ids wins; other types and absent
    // arcs give an entry without rings.
    EXPECT_EQ(s.states.size(), 3u);
    EXPECT_EQ(s.states.at("s"), (Rings{{{20, 35}}}));
    EXPECT_TRUE(s.states.at("p").empty());
    EXPECT_TRUE(s.states.at("none").empty());

    auto empty = decode_ok(doc("{}"));
    EXPECT_TRUE(empty.nation.empty());
    EXPECT_TRUE(empty.states.empty());
}

TEST(Topology, RecordsMayBeArrays) {
    auto s = decode_ok(R"([[[2,3],[10,20]],[[[1,1]]],{"counties":[[["Polygon","a",[[0]]],["Polygon","b"]]]}])");
    EXPECT_EQ(s.counties.at("a"), (Rings{{{12, 23}}}));
    EXPECT_TRUE(s.counties.at("b").empty());
}

TEST(Topology, UnreadableDocumentsAreErrors) {
    struct Case {
        std::string text;
        std::string says;
    };
    const std::string ok_arcs = "[[[1,1]]]";
    const std::vector<Case> cases = {
        {"{", "EOF"},
        {"", "EOF"},
        {R"({"arcs":[],"objects":{}})", "missing field `transform`"},
        {R"({"transform":{"scale":[1,1]},"arcs":[],"objects":{}})", "missing field `translate`"},
        {R"({"transform":{"scale":[1,1],"translate":[0,0]},"arcs":[],"arcs":[],"objects":{}})", "duplicate field `arcs`"},
        {doc("{}", "[[[1.0,1]]]"), "invalid type: floating point `1.0`, expected i64"},
        {doc("{}", "[[[1,1,1]]]"), "invalid length 3"},
        {doc("{}", "[[[1]]]"), "invalid length 1"},
        {doc("{}", "[[[9223372036854775808,1]]]"), "expected i64"},
        {doc(counties(R"([{"type":"Polygon","id":5,"arcs":[]}])")), "invalid type: integer `5`, expected a string"},
        {doc(counties(R"([{"id":"a","arcs":[]}])")), "missing field `type`"},
        {doc(R"({"counties":{"geometries":[]},"counties":{"geometries":[]}})"), "duplicate key `counties`"},
        {doc("{}") + " x", "trailing characters"},
        {doc("{}") + "\f", "trailing characters"},
        {R"([[[1,1],[0,0]],[]])", "struct Topology with 3 elements"},
        {R"([[[1,1]],[],{}])", "struct Transform with 2 elements"},
        {doc(R"({"counties":[]})"), "struct GeomCollection with 1 element"},
        {doc(counties(R"([["Polygon"]])")), "struct Geometry with 3 elements"},
        {doc(counties(R"([["Polygon","a",[],1]])")), "invalid length 4"},
        {doc(counties(R"([{"type":"Polygon","id":"a","arcs":[[3]]}])")), "arc 3 out of range for 3 arcs"},
        {doc(counties(R"([{"type":"Polygon","id":"a","arcs":[[-4]]}])")), "arc 3 out of range for 3 arcs"},
        {"[1,2]", "invalid type"},
    };
    for (const auto& c : cases) {
        auto r = decode_topology(c.text);
        ASSERT_FALSE(r.has_value()) << c.text;
        EXPECT_TRUE(r.error().message.starts_with("bundled topojson: ")) << r.error().message;
        EXPECT_NE(r.error().message.find(c.says), std::string::npos) << c.text << " -> " << r.error().message;
    }
}

TEST(Topology, TrailingWhiteSpaceAndUnreadKeysAreFine) {
    auto plain = decode_ok(doc(counties(R"([{"type":"Polygon","id":"a","arcs":[[0]]}])")) + " \t\r\n");
    auto decorated = decode_ok(
        R"({"bbox":[0,0,1,1],"transform":{"scale":[2,3],"translate":[10,20],"x":{"a":[1,{"b":null}]}},)"
        R"("type":"Topology","objects":{"counties":{"type":"GeometryCollection","geometries":[)"
        R"({"type":"Polygon","properties":{"name":"A\u00e9\"b"},"id":"a","arcs":[[0]]}]}},)"
        R"("arcs":[[[1,1],[2,0],[0,3]],[[5,5]],[[3,4],[1,1]]]})");
    EXPECT_EQ(plain.counties, decorated.counties);
}

namespace {

nlohmann::json manifest() {
    std::ifstream in(QV_TOPOLOGY_MANIFEST);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

constexpr std::array<const char*, 12> kCodes{"US", "CA", "AU", "UK", "NZ", "PT", "IE", "MX", "JP", "ZA", "FR", "IT"};

}  // namespace

TEST(Topology, EmbeddedDocumentsMatchTheManifest) {
    auto m = manifest();
    ASSERT_TRUE(m.contains("US"));
    for (std::size_t e = 0; e < kCodes.size(); ++e) {
        std::thread([&] {
            set_thread_edition(kCodes[e]);
            auto shapes = current_topology();
            if (!m.contains(kCodes[e])) {
                ASSERT_FALSE(shapes.has_value()) << kCodes[e];
                EXPECT_EQ(shapes.error().message,
                          std::string("bundled topojson: no topology is bundled for the ") + kCodes[e] + " edition");
                return;
            }
            ASSERT_TRUE(shapes.has_value()) << kCodes[e] << ": " << shapes.error().message;
            const MapShapes& s = **shapes;
            const auto& want = m[kCodes[e]];
            EXPECT_EQ(embedded_topology(static_cast<Edition>(e)).size(), want["bytes"].get<std::size_t>());
            EXPECT_EQ(s.states.size(), want["areas"]["states"].get<std::size_t>()) << kCodes[e];
            EXPECT_EQ(s.counties.size(), want["areas"]["counties"].get<std::size_t>()) << kCodes[e];
            std::size_t state_rings = 0, county_rings = 0, points = 0;
            double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
            auto walk = [&](const Rings& rings) {
                for (const Ring& r : rings) {
                    points += r.size();
                    for (const Point& p : r) {
                        x0 = std::min(x0, p.x);
                        x1 = std::max(x1, p.x);
                        y0 = std::min(y0, p.y);
                        y1 = std::max(y1, p.y);
                    }
                }
            };
            walk(s.nation);
            for (const auto& [id, rings] : s.states) {
                state_rings += rings.size();
                walk(rings);
            }
            for (const auto& [id, rings] : s.counties) {
                county_rings += rings.size();
                walk(rings);
                // Every county id begins with exactly one state id.
                int owners = 0;
                for (const auto& [state, unused] : s.states) owners += id.starts_with(state) ? 1 : 0;
                EXPECT_EQ(owners, 1) << kCodes[e] << " county " << id;
            }
            EXPECT_EQ(s.nation.size(), want["rings"]["nation"].get<std::size_t>()) << kCodes[e];
            EXPECT_EQ(state_rings, want["rings"]["states"].get<std::size_t>()) << kCodes[e];
            EXPECT_EQ(county_rings, want["rings"]["counties"].get<std::size_t>()) << kCodes[e];
            EXPECT_EQ(points, want["points"].get<std::size_t>()) << kCodes[e];
            EXPECT_NEAR(x0, want["extent"]["x"][0].get<double>(), 1e-9);
            EXPECT_NEAR(x1, want["extent"]["x"][1].get<double>(), 1e-9);
            EXPECT_NEAR(y0, want["extent"]["y"][0].get<double>(), 1e-9);
            EXPECT_NEAR(y1, want["extent"]["y"][1].get<double>(), 1e-9);
        }).join();
    }
}

TEST(Topology, UnitedStatesShapesOnTheCanvas) {
    // This thread never stored an edition: it reads the United States.
    auto shapes = current_topology();
    ASSERT_TRUE(shapes.has_value()) << shapes.error().message;
    const MapShapes& s = **shapes;
    EXPECT_EQ(s.states.size(), 56u);
    EXPECT_TRUE(s.states.contains("04"));
    EXPECT_TRUE(s.states.contains("72"));
    EXPECT_TRUE(s.counties.contains("04015"));
    EXPECT_TRUE(s.counties.contains("47037"));
    EXPECT_FALSE(s.nation.empty());
}

TEST(Topology, DecodedOncePerEditionAcrossThreads) {
    std::vector<const MapShapes*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&, i] {
            auto s = current_topology();
            if (s) seen[i] = *s;
        });
    }
    for (auto& t : threads) t.join();
    auto here = current_topology();
    ASSERT_TRUE(here.has_value());
    for (const MapShapes* s : seen) EXPECT_EQ(s, *here);
}
