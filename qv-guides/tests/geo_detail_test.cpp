/*
 * Pins the SVG text of two county drawings: a single county with its surroundings, and a cover
 * picture that joins a small state inset to an enlarged county. Shapes are plain boxes, so frames,
 * scales and stroke widths can be worked out by hand and compared as exact strings. Colour
 * callbacks double as probes, recording which counties are drawn and in what order. Tests that
 * place towns set the thread's edition first and build their boxes around the projected point,
 * because towns come in as latitude and longitude while shapes are already in canvas units.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "qv/guides/geo/detail.hpp"
#include "qv/guides/geo/projection.hpp"
#include "qv/guides/geo/svg.hpp"
#include "svg_support.hpp"

using namespace qv::guides;
using qv::guides::testing::box;
using qv::guides::testing::count;
using qv::guides::testing::has;

namespace {

const ColourFn kGrey = [](const std::string&) { return std::string("#D8CFBD"); };

// Austin, Texas, on the United States canvas.
constexpr double kLng = -97.74306;
constexpr double kLat = 30.26715;

}  // namespace

TEST(CountyDetail, NothingWithoutAnExtent) {
    MapShapes shapes;
    // The cases in turn: no rings, zero width (x 5 to 5), zero height (y 3 to 3) and a single ring
    // without points. The id 09999 in the loop is not in the map at all.
    shapes.counties = {{"01001", {}}, {"01003", box(5, 0, 5, 10)}, {"01005", box(0, 3, 10, 3)}, {"01007", {{}}}};
    for (const char* id : {"01001", "01003", "01005", "01007", "09999"}) {
        EXPECT_FALSE(county_detail(shapes, id, kGrey, {}, 500)) << id;
    }
}

TEST(CountyDetail, UnitScaleLayersAndWidths) {
    // Box 100 x 100: pad 22, view 144 square, so width 144 gives k = 1.
    MapShapes shapes;
    // The second state lies far outside the view and does not match the county's prefix, so its
    // path must be missing from the result.
    shapes.states = {{"01", box(-50, -50, 300, 300)}, {"02", box(-1000, -1000, -900, -900)}};
    shapes.counties = {{"01001", box(0, 0, 100, 100)},
                       {"01003", box(100, 0, 200, 100)},   // touches the view: drawn
                       {"02001", box(120, 120, 130, 130)},  // another state, inside the view
                       {"02003", box(123, 0, 200, 100)},   // starts past the view's right edge (122)
                       {"02005", {{}}}};
    std::vector<std::string> asked;
    ColourFn fill = [&](const std::string& id) {
        asked.push_back(id);
        return "#" + id;
    };
    auto map = county_detail(shapes, "01001", fill, {}, 144);
    ASSERT_TRUE(map);
    // Neighbours are coloured in id order and the county itself last, which puts it on top. 02003
    // is skipped because it starts at 123, past the edge at 122, and 02005 because it has no
    // points.
    EXPECT_EQ(asked, (std::vector<std::string>{"01003", "02001", "01001"}));
    EXPECT_DOUBLE_EQ(map->aspect, 1);
    EXPECT_TRUE(map->towns.empty());
    const std::string& svg = map->svg;
    EXPECT_TRUE(svg.starts_with(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-22.00 -22.00 144.00 144.00" width="144" height="144"><rect x="-22.00" y="-22.00" width="144.00" height="144.00" fill="#e2d9c6"/><path d=")" +
        rings_path_data(box(100, 0, 200, 100)) +
        R"(" fill="#01003" fill-opacity="0.45" stroke="#1d2a22" stroke-opacity="0.3" stroke-width="0.600"/>)"))
        << svg;
    const std::string state = rings_path_data(box(-50, -50, 300, 300));
    const std::string d = rings_path_data(box(0, 0, 100, 100));
    // The ~ delimiter is needed because the text itself contains a closing bracket followed by a
    // quote, which would end a plain raw string. The soft shadow follows from the border width of
    // 1.60: 1.9 x 1.60 = 3.04 wide, shifted by 0.45 x 1.60 = 0.72 and 0.7 x 1.60 = 1.12.
    EXPECT_TRUE(svg.ends_with(
        "<path d=\"" + state +
        R"~(" fill="none" stroke="#10140f" stroke-opacity="0.16" stroke-width="3.04" stroke-linejoin="round" transform="translate(0.72 1.12)"/><path d=")~" +
        state + R"(" fill="none" stroke="#c8553d" stroke-width="1.60" stroke-linejoin="round" stroke-linecap="round"/><path d=")" + d +
        R"(" fill="#01001" stroke="#fbf8f1" stroke-width="4.500" stroke-linejoin="round"/><path d=")" + d +
        R"(" fill="none" stroke="#1d2a22" stroke-width="2.000" stroke-linejoin="round"/></svg>)"))
        << svg;
    EXPECT_FALSE(has(svg, rings_path_data(box(-1000, -1000, -900, -900))));

    // Without a state whose id begins the county id, no border.
    shapes.states.erase("01");
    // State 02 is still in the map, but 01001 does not begin with 02, so it must not be taken as a
    // substitute.
    auto bare = county_detail(shapes, "01001", kGrey, {}, 144);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(has(bare->svg, "#c8553d"));
    EXPECT_TRUE(bare->svg.ends_with(R"(stroke-width="2.000" stroke-linejoin="round"/></svg>)"));
}

TEST(CountyDetail, AspectIsLimited) {
    MapShapes shapes;
    // Padded 288 x 120 (2.4 : 1): the view becomes 288 x 180, centred; the
    // height 312.5 goes to the even digit.
    shapes.counties = {{"1", box(0, 0, 200, 32)}, {"2", box(0, 0, 200, 600)}};
    // The padding is 22% of the longer side, on all four sides: 0.22 x 200 = 44 gives 288 x 120.
    // The height then grows to 288 / 1.6 = 180 around the middle at y = 16, so the top is 16 - 90
    // = -74.
    auto wide = county_detail(shapes, "1", kGrey, {}, 500);
    ASSERT_TRUE(wide);
    EXPECT_DOUBLE_EQ(wide->aspect, 0.625);
    EXPECT_TRUE(has(wide->svg, R"(viewBox="-44.00 -74.00 288.00 180.00" width="500" height="312")")) << wide->svg;
    // Padding is 0.22 x 600 = 132, giving 464 x 864, a ratio of 1.86. The view is widened to 540,
    // so the aspect, height over width, stops at 1.6.
    auto tall = county_detail(shapes, "2", kGrey, {}, 500);
    ASSERT_TRUE(tall);
    EXPECT_DOUBLE_EQ(tall->aspect, 1.6);
    // Below the limit the padded bounds stay as they are.
    MapShapes exact;
    exact.counties = {{"4", box(0, 0, 100, 49)}};  // padded 144 x 93: under 1.6, unchanged
    auto under = county_detail(exact, "4", kGrey, {}, 144);
    ASSERT_TRUE(under);
    EXPECT_DOUBLE_EQ(under->aspect, 93.0 / 144.0);
}

TEST(CountyDetail, TownsDotsAndLabels) {
    set_thread_edition("US");
    Point p = project_point(kLng, kLat);
    MapShapes shapes;
    shapes.counties = {{"48453", box(p.x - 50, p.y - 50, p.x + 50, p.y + 50)}};
    // View: p +- 72; width 144 makes k = 1.
    std::vector<MapTown> towns{
        {"Zero", 0, kLat, kLng},
        {"Far", 500, kLat + 5, kLng},
        {"Hundred", 100, kLat, kLng},
        {"Thousand", 1000, kLat, kLng},
        {"Million", 1e6, kLat, kLng},
        {"Five million", 5e6, kLat, kLng},
        {"One", 1, kLat, kLng},
        {"Nowhere", 10, std::nan(""), kLng},
    };
    auto map = county_detail(shapes, "48453", kGrey, towns, 144);
    ASSERT_TRUE(map);
    ASSERT_EQ(map->towns.size(), 6u);
    std::vector<std::string> names;
    for (const auto& t : map->towns) names.push_back(t.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Zero", "Hundred", "Thousand", "Million", "Five million", "One"}));
    EXPECT_EQ(map->towns[0].population, 0);
    // Label positions are fractions of the view, not pixels: the town sits at the centre, hence
    // 0.5 on both axes.
    EXPECT_NEAR(map->towns[0].x, 0.5, 1e-9);
    EXPECT_NEAR(map->towns[0].y, 0.5, 1e-9);
    // The radius is held between 2.2 and 6.6. Populations 0, 1 and 100 take the lower bound, 1000
    // gives 3.3, and one million and five million share the upper bound.
    EXPECT_EQ(count(map->svg, R"(r="2.200")"), 3u);
    EXPECT_EQ(count(map->svg, R"(r="3.300")"), 1u);
    EXPECT_EQ(count(map->svg, R"(r="6.600")"), 2u);
    EXPECT_EQ(count(map->svg, R"(stroke="#fbf8f1" stroke-width="1.200"/>)"), 6u);
    EXPECT_FALSE(has(map->svg, "nan"));

    // At the view's edge (within rounding) a town is drawn with a label at 0.
    MapShapes edge;
    // The 22 offsets the padding of a box about 100 wide, which puts the view's left edge roughly
    // 1e-9 left of the town.
    edge.counties = {{"1", box(p.x - 1e-9 + 22, p.y - 50, p.x + 122, p.y + 50)}};
    auto at_edge = county_detail(edge, "1", kGrey, {{"Edge", 7, kLat, kLng}}, 144);
    ASSERT_TRUE(at_edge);
    ASSERT_EQ(at_edge->towns.size(), 1u);
    EXPECT_NEAR(at_edge->towns[0].x, 0, 1e-9);
    // Now the edge lies about 1e-6 to the right of the town, enough for it to count as outside.
    edge.counties["1"] = box(p.x + 1e-6 + 22, p.y - 50, p.x + 122, p.y + 50);
    EXPECT_TRUE(county_detail(edge, "1", kGrey, {{"Edge", 7, kLat, kLng}}, 144)->towns.empty());
}

TEST(CoverZoom, InsetZoomFrameAndLines) {
    MapShapes shapes;
    shapes.states = {{"1", box(100, 50, 400, 250)}};
    shapes.counties = {{"1002", box(200, 100, 240, 130)}, {"1001", box(100, 50, 200, 250)}, {"2001", box(0, 0, 1, 1)}};
    std::vector<std::string> asked;
    ColourFn colour = [&](const std::string& id) {
        asked.push_back(id);
        return "#" + id;
    };
    auto svg = cover_zoom_svg(shapes, "1", "1002", colour, {}, 520, 330);
    ASSERT_TRUE(svg);
    // The inset colours the state's counties in id order, then the enlarged drawing asks for 1002
    // again. 2001 is never asked for because its id does not begin with the state's.
    EXPECT_EQ(asked, (std::vector<std::string>{"1001", "1002", "1002"}));
    const std::string line = R"(" stroke="#4a5a4e" stroke-width="0.7" stroke-dasharray="2.5 2.5"/>)";
    // The inset scale is the smaller of 0.34 x 520 / 300 = 0.58933 and 0.64 x 330 / 200 = 1.056.
    // The county's right edge, x = 240, lands at 140 x 0.58933 = 82.5, where both dashed lines
    // start. They end at the left corners of the frame, which leaves 6 units around the enlarged
    // county.
    EXPECT_TRUE(svg->starts_with(
        std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 520.0 330.0" width="520" height="330">)") +
        R"(<line x1="82.5" y1="188.3" x2="224.4" y2="54.9)" + line + R"(<line x1="82.5" y1="206.0" x2="224.4" y2="275.1)" +
        line + R"(<rect x="224.4" y="54.9" width="289.6" height="220.2" fill="none)" + line +
        R"~(<g transform="translate(0.00 158.87) scale(0.58933) translate(-100.00 -50.00)"><path d=")~"))
        << *svg;
    const std::string county = rings_path_data(box(200, 100, 240, 130));
    const std::string state = rings_path_data(box(100, 50, 400, 250));
    // Widths inside a scaled group are divided by its scale so they look the same at any zoom: 0.3
    // / 0.58933 = 0.509 here, and 0.7 / 0.58933 = 1.188 for the dashed box below.
    EXPECT_TRUE(has(*svg, R"(" fill="#1001" fill-opacity="0.85" stroke="#1d2a22" stroke-opacity="0.3" stroke-width="0.509"/>)"));
    EXPECT_TRUE(has(*svg, "<path d=\"" + state +
                               R"~(" fill="none" stroke="#10140f" stroke-opacity="0.16" stroke-width="4.51" stroke-linejoin="round" transform="translate(1.07 1.66)"/><path d=")~" +
                               state + R"(" fill="none" stroke="#c8553d" stroke-width="2.38" stroke-linejoin="round" stroke-linecap="round"/>)"));
    EXPECT_TRUE(has(*svg, R"(<rect x="200.00" y="100.00" width="40.00" height="30.00" fill="none" stroke="#1d2a22" stroke-width="1.188" stroke-dasharray="4.24 4.24"/><path d=")" +
                               county + R"(" fill="none" stroke="#1d2a22" stroke-width="2.036"/></g>)"));
    // The enlarged scale is the smaller of 277.6 / 40 = 6.94 and 306 / 30 = 10.2. The shadow shift
    // of 3 by 4 output units becomes 0.432 by 0.576 after dividing by 6.94.
    EXPECT_TRUE(svg->ends_with(
        R"~(<g transform="translate(230.40 60.90) scale(6.94000) translate(-200.00 -100.00)"><path d=")~" + county +
        R"~(" fill="#10140f" fill-opacity="0.14" transform="translate(0.432 0.576)"/><path d=")~" + county +
        R"(" fill="#1002" stroke="#fbf8f1" stroke-width="0.720" stroke-linejoin="round"/><path d=")" + county +
        R"(" fill="none" stroke="#1d2a22" stroke-width="0.231" stroke-linejoin="round"/></g></svg>)"))
        << *svg;
    EXPECT_FALSE(has(*svg, rings_path_data(box(0, 0, 1, 1))));
}

TEST(CoverZoom, NothingToDraw) {
    MapShapes shapes;
    shapes.states = {{"1", box(100, 50, 400, 250)}};
    shapes.counties = {{"1001", box(200, 100, 200, 130)}, {"1002", {}}, {"1003", box(200, 100, 240, 130)}};
    // A county without width, one without rings, one that is absent, and a good county under an
    // absent state. The last line draws that same good county under state 1, so the state alone
    // made the difference.
    for (auto [state, county] : {std::pair{"1", "1001"}, std::pair{"1", "1002"}, std::pair{"1", "1009"},
                                 std::pair{"9", "1003"}}) {
        EXPECT_FALSE(cover_zoom_svg(shapes, state, county, kGrey, {}, 520, 330)) << state << " " << county;
    }
    EXPECT_TRUE(cover_zoom_svg(shapes, "1", "1003", kGrey, {}, 520, 330));
}

TEST(CoverZoom, InsetLimitedByHeightKeepsLeftEdge) {
    MapShapes shapes;
    shapes.states = {{"1", box(0, 0, 100, 400)}};
    shapes.counties = {{"1001", box(0, 0, 50, 50)}};
    auto svg = cover_zoom_svg(shapes, "1", "1001", kGrey, {}, 520, 330);
    ASSERT_TRUE(svg);
    // k1 = 0.64 x 330 / 400 = 0.528: 100 units take 52.8 of the 176.8 free
    // across. The negated zero origin keeps its sign.
    EXPECT_TRUE(has(*svg, R"~(<g transform="translate(0.00 112.20) scale(0.52800) translate(-0.00 -0.00)">)~")) << *svg;
}

TEST(CoverZoom, FirstSixTownsOnly) {
    set_thread_edition("US");
    Point p = project_point(kLng, kLat);
    MapShapes shapes;
    shapes.states = {{"48", box(p.x - 100, p.y - 100, p.x + 100, p.y + 100)}};
    shapes.counties = {{"48453", box(p.x - 10, p.y - 10, p.x + 10, p.y + 10)}};
    std::vector<MapTown> towns;
    // Three towns outside the view use up half of the six places, and a, b and c take the rest.
    // The four late ones would be visible but come too late. Dropping unseen towns before counting
    // to six would draw six circles instead of three.
    for (int i = 0; i < 3; ++i) towns.push_back({"out", 1e6, kLat + 3, kLng});
    towns.push_back({"a", 0, kLat, kLng});
    towns.push_back({"b", 50, kLat, kLng});
    towns.push_back({"c", 1000, kLat, kLng});
    for (int i = 0; i < 4; ++i) towns.push_back({"late", 1e6, kLat, kLng});
    auto svg = cover_zoom_svg(shapes, "48", "48453", kGrey, towns, 520, 330);
    ASSERT_TRUE(svg);
    EXPECT_EQ(count(*svg, "<circle"), 3u);
    // k2 = min(277.6 / 20, 306 / 20) = 13.88: radius 2 and 2.9 output units.
    EXPECT_EQ(count(*svg, R"(r="0.144")"), 2u);
    EXPECT_EQ(count(*svg, R"(r="0.209")"), 1u);
    EXPECT_EQ(count(*svg, R"(stroke-width="0.072"/>)"), 3u);
}
