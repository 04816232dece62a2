/*
 * Pins the SVG text of the state locator, the small county picture, the focus map with its
 * separable overlay, and the score map. Most tests pass in hand-made boxes and check layer order,
 * frame size and stroke widths; the last one calls the overloads that load the current edition's
 * topology and can return an error. How a missing shape is answered differs by function, and these
 * tests fix it: the focus and score maps return a tiny blank picture, the county picture and the
 * overlay an empty string, and the locator simply draws what it has.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qv/guides/geo/maps.hpp"
#include "qv/guides/geo/svg.hpp"
#include "svg_support.hpp"

using namespace qv::guides;
using qv::guides::testing::box;
using qv::guides::testing::count;

namespace {

// The whole answer of the focus and score maps when the state has no usable shape. It is still a
// valid picture, so a caller that embeds the result gets well-formed SVG.
const std::string kPlaceholder =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 1" width="10" height="1"/>)";

}  // namespace

TEST(Locator, SizesAndDrawingOrder) {
    MapShapes shapes;
    // The ids are given out of order on purpose: 02 and 60 must come out ascending, with the
    // picked 01 after both so that no neighbour covers its outline.
    shapes.states = {{"60", box(0, 0, 1, 1)}, {"01", box(2, 2, 3, 3)}, {"02", box(4, 4, 5, 5)}};
    std::string svg = us_locator_svg(shapes, "01", 160);
    // The height is 160 x 610 / 975, written without rounding, unlike the whole-number heights of
    // the focus and score maps.
    EXPECT_TRUE(svg.starts_with(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 975 610" width="160" height="100.1025641025641">)"));
    // The others in ascending id order, then the picked state with its outline pair.
    const std::string plain = R"(" fill="#e2d9c6" stroke="#4a5a4e" stroke-opacity="0.55" stroke-width="0.9"/>)";
    const std::string d01 = rings_path_data(box(2, 2, 3, 3));
    // The opening tag is taken from the result itself, since it was checked above; everything
    // after it must match exactly, so an extra element fails.
    EXPECT_EQ(svg, svg.substr(0, svg.find('>') + 1) + "<path d=\"" + rings_path_data(box(4, 4, 5, 5)) + plain +
                       "<path d=\"" + rings_path_data(box(0, 0, 1, 1)) + plain + "<path d=\"" + d01 +
                       R"(" fill="#9aa98a"/><path d=")" + d01 +
                       R"~(" fill="none" stroke="#10140f" stroke-opacity="0.16" stroke-width="4.94" stroke-linejoin="round" transform="translate(1.17 1.82)"/><path d=")~" +
                       d01 + R"(" fill="none" stroke="#c8553d" stroke-width="2.60" stroke-linejoin="round" stroke-linecap="round"/></svg>)");

    EXPECT_NE(us_locator_svg(shapes, "01", 975).find(R"(width="975" height="610")"), std::string::npos);
    // An unknown pick: every state plain, no outline.
    std::string none = us_locator_svg(shapes, "99", 160);
    EXPECT_EQ(count(none, plain), 3u);
    EXPECT_EQ(none.find("#c8553d"), std::string::npos);
    EXPECT_EQ(us_locator_svg(MapShapes{}, "01", 160),
              R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 975 610" width="160" height="100.1025641025641"></svg>)");
}

TEST(MiniMap, SquareFrameAroundTheCounty) {
    MapShapes shapes;
    shapes.counties = {{"01001", box(0, 0, 10, 5)}, {"01003", {{{0, 0}, {4, 0}}, {{-6, 2}, {-6, 3}}}}, {"01005", {{}}}};
    // The frame is a square of 1.12 times the longer side: 1.12 x 10 = 11.2. It is centred on the
    // box at (5, 2.5), so it starts at 5 - 5.6 = -0.60 and 2.5 - 5.6 = -3.10. The stroke is 0.9
    // output pixels: 0.9 x 11.2 / 100 = 0.101.
    EXPECT_EQ(county_mini_map_svg(shapes, "01001", 100, "#efe9dc"),
              R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-0.60 -3.10 11.20 11.20" width="100" height="100"><path d=")" +
                  rings_path_data(box(0, 0, 10, 5)) +
                  R"(" fill="#efe9dc" stroke="#1d2a22" stroke-width="0.101" stroke-linejoin="round"/></svg>)");
    // Framed on all rings together: x -6..4, y 0..3, side 11.2.
    EXPECT_NE(county_mini_map_svg(shapes, "01003", 28, "#fff").find(R"(viewBox="-6.60 -4.10 11.20 11.20")"),
              std::string::npos);
    // An absent county and one whose single ring has no points both give an empty string rather
    // than a blank picture.
    EXPECT_EQ(county_mini_map_svg(shapes, "09999", 28, "#fff"), "");
    EXPECT_EQ(county_mini_map_svg(shapes, "01005", 28, "#fff"), "");
}

TEST(FocusMap, LayersAndWidths) {
    // State 440 units wide once padded: w = 400, pad 20, k = 2 at width 220.
    MapShapes shapes;
    shapes.states = {{"06", box(100, 100, 500, 300)}, {"07", box(0, 0, 1, 1)}};
    shapes.counties = {{"06003", box(300, 100, 500, 300)}, {"06001", box(100, 100, 300, 300)}, {"07001", box(0, 0, 1, 1)}};
    std::string svg = focus_map_svg(shapes, "06", "06003", 220);
    // The padding is 5% of the state's width on every side, so 400 x 200 becomes 440 x 240, and
    // the height is 220 x 240 / 440 = 120. With k = 2 map units per pixel, the 1.00 county stroke
    // below shows as half a pixel.
    EXPECT_TRUE(svg.starts_with(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="80.0 80.0 440.0 240.0" width="220" height="120"><path d=")" +
        rings_path_data(box(100, 100, 500, 300)) + R"(" fill="#9aa98a" fill-opacity="0.45"/>)"))
        << svg;
    auto first = svg.find(rings_path_data(box(100, 100, 300, 300)));
    auto second = svg.find(rings_path_data(box(300, 100, 500, 300)));
    ASSERT_NE(first, std::string::npos);
    // 06001 comes first although it was listed second: counties are drawn in id order.
    EXPECT_LT(first, second);
    EXPECT_NE(svg.find(rings_path_data(box(100, 100, 300, 300)) +
                       R"(" fill="none" fill-opacity="1" stroke="#1d2a22" stroke-opacity="0.35" stroke-width="1.00"/>)"),
              std::string::npos);
    EXPECT_NE(svg.find(rings_path_data(box(300, 100, 500, 300)) +
                       R"(" fill="#d9a441" fill-opacity="0.75" stroke="#1d2a22" stroke-opacity="0.35" stroke-width="1.00"/>)"),
              std::string::npos);
    EXPECT_EQ(svg.find(rings_path_data(box(0, 0, 1, 1))), std::string::npos);
    EXPECT_NE(svg.find(R"~(stroke-width="6.46" stroke-linejoin="round" transform="translate(1.53 2.38)"/>)~"), std::string::npos);
    EXPECT_NE(svg.find(R"(stroke="#c8553d" stroke-width="3.40" stroke-linejoin="round" stroke-linecap="round"/>)"),
              std::string::npos);
    // The pin comes last so nothing covers it, at the middle of the county's box: (300 + 500) / 2
    // = 400 and (100 + 300) / 2 = 200.
    EXPECT_TRUE(svg.ends_with(map_pin_svg(400, 200, 11) + "</svg>"));

    // A county of another state: no gold, the pin still drawn there.
    std::string other = focus_map_svg(shapes, "06", "07001", 220);
    EXPECT_EQ(other.find("#d9a441"), std::string::npos);
    // The point (0.5, 0.5) lies outside a view that starts at 80, so this pin is in the text but
    // not in sight. The pin looks the county up by id alone, while the gold fill is given only to
    // counties of the drawn state.
    EXPECT_TRUE(other.ends_with(map_pin_svg(0.5, 0.5, 11) + "</svg>"));
    // A county the topology lacks: no pin, the rest complete.
    std::string missing = focus_map_svg(shapes, "06", "06999", 220);
    EXPECT_EQ(missing.find("<ellipse"), std::string::npos);
    EXPECT_TRUE(missing.ends_with(R"(stroke-linecap="round"/></svg>)"));

    shapes.states["08"] = {};
    // An empty id, an unknown id and a state that is present without rings are all answered alike.
    for (const char* state : {"", "99", "08"}) EXPECT_EQ(focus_map_svg(shapes, state, "06003", 220), kPlaceholder) << state;
}

TEST(FocusMap, OverlayStacksOnTheSharedState) {
    MapShapes shapes;
    shapes.states = {{"06", box(100, 100, 500, 300)}, {"08", {}}};
    shapes.counties = {{"06003", box(300, 100, 500, 300)}, {"06001", box(100, 100, 300, 300)}};
    const std::string full = focus_map_svg(shapes, "06", "06003", 220);
    // An empty county id asks for the state alone, the layer that can be shared between counties
    // of one state.
    const std::string base = focus_map_svg(shapes, "06", "", 220);
    const std::string overlay = focus_overlay_svg(shapes, "06", "06003", 220);
    // Same frame, so the two pictures line up when laid one on the other.
    const std::string frame = full.substr(0, full.find('>') + 1);
    EXPECT_TRUE(base.starts_with(frame));
    EXPECT_TRUE(overlay.starts_with(frame)) << overlay;
    // The base has no gold and no pin; the overlay holds exactly those of the full map.
    EXPECT_EQ(base.find("#d9a441"), std::string::npos);
    EXPECT_EQ(base.find("<ellipse"), std::string::npos);
    const std::string gold = rings_path_data(box(300, 100, 500, 300)) +
                             R"(" fill="#d9a441" fill-opacity="0.75" stroke="#1d2a22" stroke-opacity="0.35" stroke-width="1.00"/>)";
    EXPECT_NE(full.find(gold), std::string::npos);
    // The overlay has exactly three parts after its frame: the gold county with its stroke, the
    // pin and the closing tag. Repeating state fill or borders would darken the half-transparent
    // layers beneath.
    EXPECT_EQ(overlay, frame + "<path d=\"" + gold + map_pin_svg(400, 200, 11) + "</svg>");
    // Nothing to lay over: an unknown county or a state without a shape.
    EXPECT_EQ(focus_overlay_svg(shapes, "06", "06999", 220), "");
    EXPECT_EQ(focus_overlay_svg(shapes, "08", "06003", 220), "");
    EXPECT_EQ(focus_overlay_svg(shapes, "99", "06003", 220), "");
}

TEST(ScoreFocus, WorkedExample) {
    // Points span x 100..220 and y 50..130: m = 3.6.
    MapShapes shapes;
    shapes.states = {{"1", box(100, 50, 220, 130)}};
    // Membership goes by the id's beginning, so both 10001 and 1001 belong to state 1, and 2001
    // does not. Ids sort as text, which puts 10001 before 1001.
    shapes.counties = {{"10001", box(160, 50, 220, 130)}, {"1001", box(100, 50, 160, 130)}, {"2001", box(0, 0, 1, 1)}};
    std::vector<std::string> asked;
    ColourFn colour = [&](const std::string& id) {
        asked.push_back(id);
        return id == "1001" ? std::string("#2F7A45") : std::string("#efe9dc");
    };
    std::string svg = score_focus_svg(shapes, "1", colour, "1001", 460);
    EXPECT_EQ(asked, (std::vector<std::string>{"10001", "1001"}));
    const std::string d_state = rings_path_data(box(100, 50, 220, 130));
    const std::string d_a = rings_path_data(box(160, 50, 220, 130));
    const std::string d_b = rings_path_data(box(100, 50, 160, 130));
    // The pin stands on the centroid of the county's largest ring, so the expected text computes
    // it with the same function instead of a copied number.
    auto anchor = largest_ring_centroid(box(100, 50, 160, 130));
    ASSERT_TRUE(anchor);
    // Half a map unit per output pixel: 0.5 x 127.2 / 460 = 0.138. The strokes are multiples of
    // it, such as 3.6 x 0.138 = 0.50 for the state border and 6 x 0.138 = 0.83 for the pale halo.
    // The margin m is 3% of the longer side, 0.03 x 120 = 3.6, on each side.
    double s = 0.5 * 127.2 / 460;
    std::string want =
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="96.4 46.4 127.2 87.2" width="460" height="315">)"
        "<path d=\"" + d_a + R"(" fill="#efe9dc" fill-opacity="0.88" stroke="#1d2a22" stroke-opacity="0.35" stroke-width="0.12" stroke-linejoin="round"/>)"
        "<path d=\"" + d_b + R"(" fill="#2F7A45" fill-opacity="0.88" stroke="#1d2a22" stroke-opacity="0.35" stroke-width="0.12" stroke-linejoin="round"/>)"
        "<path d=\"" + d_state + R"~(" fill="none" stroke="#10140f" stroke-opacity="0.16" stroke-width="0.95" stroke-linejoin="round" transform="translate(0.22 0.35)"/>)~"
        "<path d=\"" + d_state + R"(" fill="none" stroke="#c8553d" stroke-width="0.50" stroke-linejoin="round" stroke-linecap="round"/>)"
        "<path d=\"" + d_b + R"(" fill="none" stroke="#fbf8f1" stroke-width="0.83" stroke-linejoin="round"/>)"
        "<path d=\"" + d_b + R"(" fill="none" stroke="#1d2a22" stroke-width="0.39" stroke-linejoin="round"/>)" +
        map_pin_svg(anchor->x, anchor->y, 16 * s) + "</svg>";
    EXPECT_EQ(svg, want);
    EXPECT_EQ(fixed(16 * s, 2), "2.21");

    // No focus, or one the topology lacks: the same picture without the focus layers.
    ColourFn plain = [](const std::string&) { return std::string("#efe9dc"); };
    std::string without = score_focus_svg(shapes, "1", plain, std::nullopt, 460);
    EXPECT_EQ(score_focus_svg(shapes, "1", plain, "9999", 460), without);
    EXPECT_EQ(without.find("#fbf8f1"), std::string::npos);
    // A focus county without a point: halo and outline, no pin.
    shapes.counties["1005"] = {{}};
    std::string pinless = score_focus_svg(shapes, "1", plain, "1005", 460);
    // The halo and the outline are drawn as soon as the id is found, even from an empty path; the
    // pin also needs a centroid, which a ring without points cannot give.
    EXPECT_NE(pinless.find("#fbf8f1"), std::string::npos);
    EXPECT_EQ(pinless.find("<ellipse"), std::string::npos);
}

TEST(ScoreFocus, MarginsStrokeFloorAndPlaceholder) {
    MapShapes shapes;
    shapes.states = {{"w", box(0, 0, 300, 100)}, {"t", box(0, 0, 2, 1)}, {"e", {}}};
    ColourFn plain = [](const std::string&) { return std::string("#efe9dc"); };
    // Three times wider than high: 9 units of margin on every side.
    EXPECT_TRUE(score_focus_svg(shapes, "w", plain, std::nullopt, 460)
                    .starts_with(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-9.0 -9.0 318.0 118.0" width="460" height="171">)"));
    // A tiny state: strokes from the 0.05 floor (outline 0.18).
    EXPECT_NE(score_focus_svg(shapes, "t", plain, std::nullopt, 220).find(R"(stroke="#c8553d" stroke-width="0.18")"),
              std::string::npos);
    for (const char* state : {"", "zz", "e"}) {
        EXPECT_EQ(score_focus_svg(shapes, state, plain, std::nullopt, 460), kPlaceholder) << state;
        EXPECT_EQ(kPlaceholder.size(), 82u);
    }
    EXPECT_EQ(score_focus_svg(MapShapes{}, "w", plain, std::nullopt, 460), kPlaceholder);
}

TEST(Maps, CurrentEditionDrawsTheRealTopology) {
    // No edition is set here, so the test depends on the thread being on US, the default that
    // other tests restore when they change it.
    auto locator = us_locator_svg("47", 160);
    ASSERT_TRUE(locator.has_value()) << locator.error().message;
    // Counts every tag: the opening one, 55 plain states, three paths for the picked state (fill,
    // shadow and border) and the closing tag.
    EXPECT_EQ(std::count(locator->begin(), locator->end(), '<'), 1 + 55 + 3 + 1);
    auto focus = focus_map_svg("47", "47037", 220);
    ASSERT_TRUE(focus.has_value());
    EXPECT_EQ(count(*focus, "#d9a441"), 1u);
    EXPECT_EQ(count(*focus, "<ellipse"), 1u);
    EXPECT_EQ(count(*focus, "stroke-opacity=\"0.35\""), 95u);  // Tennessee's counties
    auto mini = county_mini_map_svg("47037", 28, "#8DB86B");
    ASSERT_TRUE(mini.has_value());
    EXPECT_TRUE(mini->starts_with(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox=")"));
}
