/*
 * Pins the state cover, the county cover and the full-page county art as SVG text. Shapes are
 * mostly plain boxes, so page heights and label positions can be worked out by hand, and callbacks
 * supply scores and labels. Layer order is checked by comparing where each layer's attributes
 * first occur. The cover tests choose an edition first, as it decides which states the national
 * inset shows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qv/guides/cover/covers.hpp"
#include "qv/guides/geo/projection.hpp"
#include "svg_support.hpp"

using namespace qv::guides;
using qv::guides::testing::box;
using qv::guides::testing::count;
using qv::guides::testing::has;

namespace {

const ScoreFn kNoScores = [](const std::string&) { return std::optional<double>(); };
const LabelFn kNoLabels = [](const std::string&) { return std::optional<std::string>(); };

// Returns only the svg start tag, so page size can be checked without the drawing that follows.
std::string opening(const std::string& svg) { return svg.substr(0, svg.find("<defs>")); }

}  // namespace

TEST(Covers, NationalInsetLeavesOutTheUsInsets) {
    set_thread_edition("US");
    for (const char* id : {"02", "15", "60", "66", "69", "72", "78"}) EXPECT_FALSE(in_national_inset(id)) << id;
    // Ids are compared whole: "2" and "020" resemble an id that is left out but do not match it,
    // and neither does an empty id.
    for (const char* id : {"48", "06", "2", "020", ""}) EXPECT_TRUE(in_national_inset(id)) << id;
    auto shapes = current_topology();
    ASSERT_TRUE(shapes);
    NationalInset inset = national_inset_svg(**shapes, "48", 170, 108);
    // The expected number is the 48 adjoining states and the District of Columbia.
    EXPECT_EQ(count(inset.svg, "<path "), 49u);
    EXPECT_EQ(count(inset.svg, R"(fill="#C8553D")"), 1u);
    // The backing sheet is 12 units larger than the requested 170 by 108 in each direction.
    EXPECT_TRUE(inset.svg.starts_with(R"~(<rect x="2.0" y="2.0" width="182.0" height="120.0" fill="#FBF8F1" filter="url(#soft)"/>)~"));
    // Alaska is not in its own inset.
    EXPECT_FALSE(has(national_inset_svg(**shapes, "02", 170, 108).svg, "#C8553D"));

    set_thread_edition("CA");
    EXPECT_TRUE(in_national_inset("02"));
    EXPECT_TRUE(in_national_inset("72"));
    // The edition belongs to the thread and outlives the test, so it is put back for the tests
    // that run after this one.
    set_thread_edition("US");
}

TEST(Covers, StateBoxHeightIsClamped) {
    set_thread_edition("US");
    MapShapes shapes;
    shapes.states = {{"48", box(0, 0, 400, 100)}, {"49", box(0, 0, 100, 200)}, {"50", box(0, 0, 200, 100)}};
    struct Case {
        const char* id;
        const char* opening;
        double aspect;
    };
    // The map box is 680 wide and between 240 and 492 tall, and 148 units are added for the rest
    // of the page. A 4:1 state would need 170 and gets 240, giving 388; a 1:2 state would need
    // 1360 and gets 492, giving 640. Only the 2:1 state keeps its own height: 340 + 148 = 488.
    for (const Case& c : {Case{"48", R"(viewBox="0 0 696 388" width="504" height="281">)", 388.0 / 696},
                          Case{"49", R"(viewBox="0 0 696 640" width="504" height="463">)", 640.0 / 696},
                          Case{"50", R"(viewBox="0 0 696 488" width="504" height="353">)", 488.0 / 696}}) {
        auto cover = state_cover_svg(shapes, c.id, kNoScores, std::nullopt, 504);
        ASSERT_TRUE(cover) << c.id;
        EXPECT_TRUE(opening(cover->svg).ends_with(c.opening)) << opening(cover->svg);
        EXPECT_DOUBLE_EQ(cover->aspect, c.aspect);
    }
    EXPECT_FALSE(state_cover_svg(shapes, "99", kNoScores, std::nullopt, 504));
    // An empty set of shapes gives no cover, just as an unknown id does.
    EXPECT_FALSE(state_cover_svg(MapShapes{}, "48", kNoScores, std::nullopt, 504));
}

TEST(Covers, StateCoverLayersCalloutAndCapital) {
    set_thread_edition("US");
    // Texas-like square state; its capital sits at the frame's centre.
    const double lng = -97.74306;
    const double lat = 30.26715;
    Point c = project_point(lng, lat);
    MapShapes shapes;
    // The capital is the middle of state 48, so centring the state in its box also centres the
    // capital. The other states only matter for the inset.
    shapes.states = {{"48", box(c.x - 50, c.y - 50, c.x + 50, c.y + 50)}, {"02", box(0, 0, 30, 20)},
                     {"06", box(600, 0, 700, 100)}};
    // Listed in reverse on purpose: the scores must still be asked for in id order, and the fills
    // must appear in that order too.
    shapes.counties = {{"48002", box(c.x, c.y - 50, c.x + 50, c.y + 50)}, {"48001", box(c.x - 50, c.y - 50, c.x, c.y + 50)}};
    std::vector<std::string> asked;
    ScoreFn score = [&](const std::string& id) {
        asked.push_back(id);
        return id == "48001" ? std::optional<double>(6.5) : std::nullopt;
    };
    auto cover = state_cover_svg(shapes, "48", score, Capital{"Austin", lat, lng}, 504);
    ASSERT_TRUE(cover);
    EXPECT_EQ(asked, (std::vector<std::string>{"48001", "48002"}));
    const std::string& svg = cover->svg;
    // A square state: box 492 tall, so the frame's centre, where the capital
    // lands, is (8 + 340, 138 + 246).
    auto halo = svg.find(R"~(stroke-width="14" stroke-linejoin="round" filter="url(#lift)"/>)~");
    auto fill_a = svg.find(R"(fill="#2F7A45" stroke="#FBF8F1" stroke-width="0.8"/>)");
    auto fill_b = svg.find(R"(fill="#D8CFBD" stroke="#FBF8F1" stroke-width="0.8"/>)");
    auto outline = svg.find(R"(fill="none" stroke="#1D2A22" stroke-width="3" stroke-linejoin="round"/>)");
    auto callout = svg.find(R"(stroke-dasharray="2 2.5"/>)");
    auto star = svg.find("<polygon points=");
    ASSERT_NE(halo, std::string::npos);
    EXPECT_LT(halo, fill_a);
    EXPECT_LT(fill_a, fill_b);
    EXPECT_LT(fill_b, outline);
    EXPECT_LT(outline, callout);
    // A missing star would give npos and pass here; the comparison with the end of the text
    // further down catches that.
    EXPECT_LT(callout, star);
    EXPECT_EQ(count(svg, R"(stroke-dasharray="3 4"/>)"), 1u);
    EXPECT_EQ(count(svg, R"(stroke-dasharray="2 3"/>)"), 2u);
    // Plate: 6 x 13 x 0.56 + 12 = 55.68 wide, 13 right of the star.
    EXPECT_TRUE(has(svg, R"~(<rect x="361.0" y="373.0" width="55.7" height="22" rx="1.5" fill="#FFFFFF" fill-opacity="0.95" filter="url(#soft)"/><text x="367.0" y="388.6" font-family="IBM Plex Sans" font-stretch="condensed" font-weight="700" font-size="13" fill="#1D2A22">Austin</text>)~"))
        << svg;
    EXPECT_TRUE(has(svg, "<polygon points=\"" + star_points(348, 384) +
                             R"(" fill="#1D2A22" stroke="#FBF8F1" stroke-width="2.2" stroke-linejoin="round" paint-order="stroke"/></svg>)"));

    // Alaska: no callout, no picked-out region in the inset.
    shapes.counties.clear();
    auto alaska = state_cover_svg(shapes, "02", kNoScores, std::nullopt, 504);
    ASSERT_TRUE(alaska);
    EXPECT_FALSE(has(alaska->svg, "stroke-dasharray"));
    EXPECT_FALSE(has(alaska->svg, "#C8553D"));
    EXPECT_FALSE(has(alaska->svg, "<polygon"));
}

TEST(Covers, CapitalLabelGoesLeftNearTheRightEdge) {
    set_thread_edition("US");
    const double lng = -97.74306;
    const double lat = 30.26715;
    Point c = project_point(lng, lat);
    MapShapes shapes;
    // The capital at the right edge of a wide state: drawn near x 669.
    shapes.states = {{"48", box(c.x - 400, c.y - 50, c.x, c.y + 50)}};
    auto cover = state_cover_svg(shapes, "48", kNoScores, Capital{"Austin", lat, lng}, 504);
    ASSERT_TRUE(cover);
    EXPECT_TRUE(has(cover->svg, R"(width="55.7" height="22")"));
    // Left of the star: the plate's left edge is 13 + 55.68 before it.
    auto star = cover->svg.substr(cover->svg.find("<polygon points=\"") + 17);
    // The first point is the star's upper tip, straight above the centre, so its x is the centre's
    // x.
    double star_x = std::stod(star.substr(0, star.find(',')));
    std::string expected = "<rect x=\"" + fixed(star_x - 13 - 55.68, 1) + "\"";
    EXPECT_TRUE(has(cover->svg, expected)) << expected;
}

TEST(Covers, StarPoints) {
    // Ten points run clockwise from the top, alternating between an outer radius of 10 and an
    // inner one of 4.2: the tip is at y 190 and the inner point opposite at 204.2.
    EXPECT_EQ(star_points(100, 200),
              "100.0,190.0 102.5,196.6 109.5,196.9 104.0,201.3 105.9,208.1 100.0,204.2 94.1,208.1 96.0,201.3 "
              "90.5,196.9 97.5,196.6");
}

TEST(Covers, CountyCoverLayersAndImagery) {
    set_thread_edition("US");
    MapShapes shapes;
    shapes.states = {{"48", box(0, 0, 200, 200)}, {"06", box(300, 0, 400, 100)}};
    shapes.counties = {{"48453", box(100, 100, 150, 140)}, {"48001", box(0, 0, 100, 100)}};
    // The focus county is left without a score and its neighbour gets a low one, so the two
    // colours tell them apart in the state map.
    ScoreFn score = [](const std::string& id) {
        return id == "48001" ? std::optional<double>(3.49) : std::nullopt;
    };
    Imagery img{{0xFF, 0xD8, 0xFF, 0xE0}, 90, 90, 160, 150};
    auto with = county_cover_svg(shapes, "48", "48453", score, {}, img, 504);
    auto without = county_cover_svg(shapes, "48", "48453", score, {}, std::nullopt, 504);
    ASSERT_TRUE(with);
    ASSERT_TRUE(without);
    EXPECT_TRUE(opening(*with).ends_with(R"(viewBox="0 0 696 596" width="504" height="432">)"));
    // The two differ only by the clipped picture.
    auto start = with->find(R"~(<g clip-path="url(#cc)">)~");
    ASSERT_NE(start, std::string::npos);
    auto end = with->find("</g>", start) + 4;
    // The clip path is defined in both documents, with or without a picture; only the group that
    // uses it may differ.
    EXPECT_EQ(with->substr(0, start) + with->substr(end), *without);
    // Four bytes do not fill a whole number of base64 groups, so this also covers the padding
    // signs.
    EXPECT_TRUE(has(with->substr(start, end - start), R"(data:image/jpeg;base64,/9j/4A==")"));
    EXPECT_TRUE(has(with->substr(start, end - start), R"( preserveAspectRatio="none" opacity="0.5" style="mix-blend-mode:luminosity"/>)"));
    // The county has no score: grey in the state map and in the panel.
    EXPECT_TRUE(has(*without, R"(fill="#C8553D" stroke="#FBF8F1" stroke-width="0.5"/>)"));
    EXPECT_TRUE(has(*without, R"(fill="#D8CFBD" fill-opacity="0.3"/>)"));
    EXPECT_EQ(count(*without, R"(<path d=")"), 2u + 2u + 2u + 1u + 4u);  // inset, state map, outlines, clip, panel
    // The two guide lines end at the panel's left corners: the panel starts at (296, 24) and is
    // 560 tall, so the lower corner is at 584.
    EXPECT_TRUE(has(*without, R"(x2="296" y2="24")"));
    EXPECT_TRUE(has(*without, R"(x2="296" y2="584")"));
    EXPECT_TRUE(has(*without, R"(<rect x="296" y="24" width="392" height="560" fill="none" stroke="#1D2A22" stroke-width="1" stroke-dasharray="3 4"/>)"));

    EXPECT_FALSE(county_cover_svg(shapes, "48", "48999", score, {}, std::nullopt, 504));
    // The state is looked up as well: a county that exists does not help when its state is
    // unknown.
    EXPECT_FALSE(county_cover_svg(shapes, "47", "48453", score, {}, std::nullopt, 504));
}

TEST(CountyArt, PagesAndAspect) {
    struct Case {
        Rings shape;
        const char* opening;
        bool landscape;
    };
    // The height is the page width divided by the shape's ratio, plus 10, and at most 850. The 2:1
    // shape gives 940 / 2 + 10 = 480 and the square 696 + 10 = 706, while the 1:2 shape would need
    // 1402 and is cut to 850. A ratio of 27 to 20, or 1.35, still counts as portrait.
    const Case cases[] = {
        {box(100, 50, 300, 150), R"(viewBox="0 0 940 480" width="720" height="368">)", true},
        {box(0, 0, 100, 100), R"(viewBox="0 0 696 706" width="720" height="730">)", false},
        {box(0, 0, 100, 200), R"(viewBox="0 0 696 850" width="720" height="879">)", false},
        {box(0, 0, 300, 100), R"(viewBox="0 0 940 323.3333333333333" width="720" height="248">)", true},
        {box(0, 0, 27, 20), R"(viewBox="0 0 696 525.5555555555555" width="720" height="544">)", false},
    };
    for (const Case& c : cases) {
        MapShapes shapes;
        shapes.states = {{"1", c.shape}};
        auto art = county_art_svg(shapes, "1", kNoScores, kNoLabels, 720);
        ASSERT_TRUE(art);
        EXPECT_TRUE(opening(art->svg).ends_with(c.opening)) << opening(art->svg);
        EXPECT_EQ(art->landscape, c.landscape);
    }
    EXPECT_FALSE(county_art_svg(MapShapes{}, "1", kNoScores, kNoLabels, 720));
}

TEST(CountyArt, CountiesOutlineLabels) {
    MapShapes shapes;
    // Square state: portrait, k = 696 / 104 on the padded 104 x 104.
    shapes.states = {{"1", box(0, 0, 100, 100)}};
    // County 2001 lies inside the state's box but its id does not start with 1, so it must be
    // neither asked about nor drawn.
    shapes.counties = {{"1002", box(0, 0, 2, 2)}, {"1001", box(0, 0, 100, 50)}, {"1003", box(50, 50, 100, 100)},
                       {"2001", box(0, 0, 1, 1)}};
    std::vector<std::string> calls;
    ScoreFn score = [&](const std::string& id) {
        calls.push_back("score " + id);
        return id == "1001" ? std::optional<double>(6.5) : id == "1002" ? std::optional<double>(3.49) : std::nullopt;
    };
    // Shares the list with the score callback, which is what makes the order between the two kinds
    // of calls visible.
    LabelFn label = [&](const std::string& id) {
        calls.push_back("label " + id);
        if (id == "1001") return std::optional<std::string>("Salt & Pepper\nCounty");
        if (id == "1002") return std::optional<std::string>("Tiny");
        return std::optional<std::string>();
    };
    auto art = county_art_svg(shapes, "1", score, label, 720);
    ASSERT_TRUE(art);
    // Score and label are fetched together for each county, although the labels are written only
    // after all fills and the outline.
    EXPECT_EQ(calls, (std::vector<std::string>{"score 1001", "label 1001", "score 1002", "label 1002", "score 1003",
                                               "label 1003"}));
    const std::string& svg = art->svg;
    auto fill_a = svg.find(R"(fill="#2F7A45" stroke="#FBF8F1" stroke-width="1.1"/>)");
    auto fill_b = svg.find(R"(fill="#C8553D" stroke="#FBF8F1" stroke-width="1.1"/>)");
    auto fill_c = svg.find(R"(fill="#D8CFBD" stroke="#FBF8F1" stroke-width="1.1"/>)");
    auto outline = svg.find(R"(fill="none" stroke="#1D2A22" stroke-width="2.4" stroke-linejoin="round"/>)");
    auto first_label = svg.find("<text");
    ASSERT_NE(fill_a, std::string::npos);
    EXPECT_LT(fill_a, fill_b);
    EXPECT_LT(fill_b, fill_c);
    EXPECT_LT(fill_c, outline);
    EXPECT_LT(outline, first_label);
    // A county whose label callback returns nothing gets no text element, so three counties give
    // two labels.
    EXPECT_EQ(count(svg, "<text"), 2u);
    // 1001: five points, mean (40, 20); font capped at 11. 1002 is tiny:
    // font 5.
    Point mean = fit_art_frame({0, 0, 100, 100}, 0.02, 0, 0, 696, 706).map({40, 20});
    // The baseline is moved down by 0.35 of the font size, 3.85 units here, which sets the text
    // roughly centred on the point. The line break in the name is dropped, not replaced by a
    // space.
    std::string big = R"(<text x=")" + fixed(mean.x, 1) + R"(" y=")" + fixed(mean.y + 0.35 * 11, 1) +
                      R"(" text-anchor="middle" font-family="IBM Plex Sans" font-stretch="condensed" font-weight="700" font-size="11.0" fill="#1D2A22" stroke="#FBF8F1" stroke-opacity="0.85" stroke-width="2.4" paint-order="stroke" stroke-linejoin="round">Salt &amp; PepperCounty</text>)";
    EXPECT_TRUE(has(svg, big)) << svg;
    EXPECT_TRUE(has(svg, R"( font-size="5.0" fill="#1D2A22")"));
    EXPECT_TRUE(svg.ends_with(">Tiny</text></svg>"));
    // Builds the path the foreign county would have in this frame, so its absence is checked by
    // shape and not by colour.
    EXPECT_FALSE(has(svg, fitted_rings_path_data(box(0, 0, 1, 1), fit_art_frame({0, 0, 100, 100}, 0.02, 0, 0, 696, 706))));
}
