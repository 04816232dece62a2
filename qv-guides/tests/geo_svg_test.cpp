#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "qv/guides/geo/svg.hpp"

using namespace qv::guides;

TEST(SvgNumbers, ThreeForms) {
    EXPECT_EQ(fixed(0.25, 1), "0.2");
    EXPECT_EQ(fixed(0.75, 1), "0.8");
    EXPECT_EQ(fixed(-0.04, 1), "-0.0");
    EXPECT_EQ(fixed(315.35, 0), "315");
    EXPECT_EQ(fixed(2.675, 2), "2.67");  // the double lies below the half
    EXPECT_EQ(shortest(160), "160");
    EXPECT_EQ(shortest(160.0 * 610 / 975), "100.1025641025641");
    EXPECT_EQ(shortest(1e21), "1000000000000000000000");
    EXPECT_EQ(shortest(0.1), "0.1");
}

TEST(SvgPrimitives, RingsPathData) {
    EXPECT_EQ(rings_path_data({{{1, 2}, {3.5, 4}}, {{10, 10}, {11, 10}}}), "M1.0,2.0L3.5,4.0ZM10.0,10.0L11.0,10.0Z");
    EXPECT_EQ(rings_path_data({{{2.04, -0.04}}}), "M2.0,-0.0Z");
    EXPECT_EQ(rings_path_data({{}}), "Z");
    EXPECT_EQ(rings_path_data({}), "");
    EXPECT_EQ(rings_path_data({{{0.25, 0.75}}}), "M0.2,0.8Z");
}

TEST(SvgPrimitives, ShapesWithPrefix) {
    AreaMap map{{"06001", {}}, {"06", {}}, {"0", {}}, {"060", {}}, {"07001", {}}, {"1", {}}};
    auto ids = [&](std::string_view prefix) {
        std::vector<std::string> out;
        for (const auto* e : shapes_with_prefix(map, prefix)) out.push_back(e->first);
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(ids("06"), (std::vector<std::string>{"06", "060", "06001"}));
    EXPECT_EQ(ids("").size(), map.size());
    EXPECT_TRUE(ids("2").empty());
    std::vector<std::string> sorted;
    for (const auto* e : sorted_shapes_with_prefix(map, "0")) sorted.push_back(e->first);
    EXPECT_EQ(sorted, (std::vector<std::string>{"0", "06", "060", "06001", "07001"}));
}

TEST(SvgPrimitives, LargestRingCentroid) {
    Ring closed{{1, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 1}};
    Ring open{{1, 1}, {3, 1}, {3, 3}, {1, 3}};
    EXPECT_EQ(largest_ring_centroid({closed}), (Point{2, 2}));
    auto c = largest_ring_centroid({open});
    ASSERT_TRUE(c);
    EXPECT_DOUBLE_EQ(c->x, 52.0 / 30);
    EXPECT_DOUBLE_EQ(c->y, 56.0 / 30);
    // Equal areas: the later ring.
    Ring shifted{{11, 1}, {13, 1}, {13, 3}, {11, 3}, {11, 1}};
    EXPECT_EQ(largest_ring_centroid({closed, shifted}), (Point{12, 2}));
    // The larger ring wins wherever it stands.
    Ring small{{0, 0}, {1, 0}, {1, 1}, {0, 0}};
    EXPECT_EQ(largest_ring_centroid({closed, small}), (Point{2, 2}));
    EXPECT_EQ(largest_ring_centroid({{{5, 5}, {6, 6}, {7, 7}}}), (Point{5, 5}));
    EXPECT_FALSE(largest_ring_centroid({}));
    EXPECT_FALSE(largest_ring_centroid({{{1, 1}}, {}}));
}

TEST(SvgPrimitives, MapPin) {
    EXPECT_EQ(map_pin_svg(100, 200, 10),
              "<ellipse cx=\"100.0\" cy=\"200.0\" rx=\"7.50\" ry=\"3.00\" fill=\"#10140f\" opacity=\"0.3\"/>"
              "<path d=\"M100.0 200.0 C96.5 191.0 90.0 186.5 90.0 179.5 A10.00 10.00 0 0 1 110.0 179.5 "
              "C110.0 186.5 103.5 191.0 100.0 200.0Z\" fill=\"#c8553d\" stroke=\"#fbf8f1\" stroke-width=\"2.00\"/>"
              "<circle cx=\"100.0\" cy=\"179.5\" r=\"3.80\" fill=\"#fbf8f1\"/>");
}

TEST(SvgPrimitives, RampColour) {
    const std::vector<std::pair<double, const char*>> cases = {
        {0, "#c8553d"},   {0.1, "#c86944"}, {0.22, "#c9804c"}, {0.3, "#cf8e48"}, {0.5, "#caa958"}, {0.7, "#9ca474"},
        {0.9, "#577a53"}, {1, "#2f5d3a"},   {-1, "#c8553d"},   {2, "#2f5d3a"},   {0.42, "#d9a441"}, {0.8, "#7f966c"},
        {std::nan(""), "#000000"},
    };
    for (const auto& [value, colour] : cases) EXPECT_EQ(ramp_colour(value), colour) << value;
}
