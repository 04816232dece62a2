/*
 * Pins the helpers the cover drawings share: fitting a map area into a box, turning rings into
 * path data, escaping text, choosing grade colours and placing town labels. An ArtFrame links most
 * of them, mapping a coordinate as (value - minimum) x k + offset. Simple frames with round
 * numbers keep the expected strings easy to work out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "qv/guides/cover/art.hpp"
#include "qv/guides/geo/projection.hpp"
#include "svg_support.hpp"

using namespace qv::guides;
using qv::guides::testing::count;

namespace {

// A frame with k 1 that draws the projected point of (lng, lat) at (X, Y).
ArtFrame frame_placing(double lng, double lat, double X, double Y) {
    // Mapping subtracts the frame's minimum, so p.x - (p.x - X) leaves X. The third and fourth
    // values are the maxima, which mapping does not use, so they can stay 0.
    Point p = project_point(lng, lat);
    return ArtFrame{p.x - X, p.y - Y, 0, 0, 1, 0, 0};
}

}  // namespace

TEST(ArtFrame, FillsTheLongSideAndCentresTheShort) {
    // Padded 208 x 104 into 940 x 480: wider than the box, so it grows down.
    ArtFrame wide = fit_art_frame({100, 50, 300, 150}, 0.02, 0, 0, 940, 480);
    // Two percent of 200 is 4 on each side, giving 96 to 304 and k = 940 / 208. At that scale 480
    // units show 106.21 map units, 2.21 more than the padded 104; half of it goes above: 48 -
    // 1.106 = 46.894.
    EXPECT_DOUBLE_EQ(wide.xmin, 96);
    EXPECT_DOUBLE_EQ(wide.xmax, 304);
    EXPECT_NEAR(wide.k, 4.51923, 1e-5);
    EXPECT_NEAR(wide.ymin, 46.894, 1e-3);
    EXPECT_NEAR((wide.ymax - wide.ymin) * wide.k, 480, 1e-9);
    // 5 drawing units free above the padded state.
    EXPECT_NEAR((48 - wide.ymin) * wide.k, 5, 1e-9);

    // A tall shape into a wide box grows across, centred.
    ArtFrame tall = fit_art_frame({0, 0, 10, 100}, 0, 8, 138, 680, 340);
    EXPECT_DOUBLE_EQ(tall.ymin, 0);
    EXPECT_DOUBLE_EQ(tall.ymax, 100);
    // k is 340 / 100 = 3.4, so 680 units show 200 map units. The shape needs 10, which leaves 95
    // on each side.
    EXPECT_DOUBLE_EQ(tall.xmin, -95);
    EXPECT_DOUBLE_EQ(tall.k, 3.4);
    EXPECT_EQ(tall.map({10, 100}), (Point{8 + 105 * 3.4, 138 + 340}));
}

TEST(ArtFrame, RingBoundsSkipNaN) {
    double nan = std::nan("");
    // Each coordinate is judged alone: a point with x NaN still gives its y of -2, and one with y
    // NaN still gives its x of 4.
    ShapeBounds b = ring_bounds({{{1, 5}, {nan, -2}, {4, nan}}, {}, {{-3, 7}}});
    EXPECT_EQ(b.x0, -3);
    EXPECT_EQ(b.y0, -2);
    EXPECT_EQ(b.x1, 4);
    EXPECT_EQ(b.y1, 7);
    ShapeBounds none = ring_bounds({{}});
    // Without any points the bounds stay inverted, minimum above maximum, which tells an empty
    // area from a single point.
    EXPECT_GT(none.x0, none.x1);
}

TEST(ArtFrame, FittedPathData) {
    ArtFrame f{0, 0, 0, 0, 2, 10, 20};
    EXPECT_EQ(fitted_rings_path_data({}, f), "");
    // An empty ring still writes its closing Z; only an empty list of rings gives empty text.
    EXPECT_EQ(fitted_rings_path_data({{}}, f), "Z");
    EXPECT_EQ(fitted_rings_path_data({{{1, 1}}}, f), "M12.0,22.0Z");
    EXPECT_EQ(fitted_rings_path_data({{{0, 0.25}, {10, 0.25}, {10, 10}}, {}}, f), "M10.0,20.5L30.0,20.5L30.0,40.0ZZ");
    EXPECT_EQ(fitted_ring_points({{{0, 0}}, {{1, 2}, {3, 4}}}, f),
              (std::vector<Point>{{10, 20}, {12, 24}, {16, 28}}));
}

TEST(ArtText, XmlEscape) {
    EXPECT_EQ(xml_escape("a<b & c>"), "a&lt;b &amp; c&gt;");
    // An ampersand is escaped even when it already starts an entity, so text must be escaped
    // exactly once.
    EXPECT_EQ(xml_escape("&amp;"), "&amp;amp;");
    EXPECT_EQ(xml_escape("Tab\there\nand \"quoted\" 'too'"), "Tabhereand \"quoted\" 'too'");
    // DEL and the C1 controls go; other non-ASCII text stays.
    EXPECT_EQ(xml_escape("a\x7f" "b\xc2\x85" "c\xc2\xa0" "Qu\xc3\xa9" "bec"), "ab" "c\xc2\xa0" "Qu\xc3\xa9" "bec");
}

TEST(ArtText, DocumentAndGrades) {
    // The view box keeps all digits of the height, while the height attribute is rounded: 247.66
    // becomes 248.
    std::string doc = art_document(940, 323.3333333333333, 720, 720 * 323.3333333333333 / 940, "<g/>");
    EXPECT_EQ(doc, std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 940 323.3333333333333" width="720" height="248"><defs>)") +
                       std::string(kArtFilterDefs) + "</defs><g/></svg>");
    EXPECT_EQ(kArtFilterDefs.size(), 322u);

    struct Case {
        std::optional<double> score;
        const char* colour;
    };
    // A limit belongs to the band above it: 3.49 and 3.5 differ, as do 6.49 and 6.5. NaN gets the
    // same colour as 12.0, and a missing score gets its own grey.
    for (const Case& c : {Case{std::nullopt, "#D8CFBD"}, Case{-1.0, "#C8553D"}, Case{3.49, "#C8553D"},
                          Case{3.5, "#E58A45"}, Case{4.5, "#E9C25A"}, Case{5.5, "#8DB86B"}, Case{6.49, "#8DB86B"},
                          Case{6.5, "#2F7A45"}, Case{12.0, "#2F7A45"}, Case{std::nan(""), "#2F7A45"}}) {
        EXPECT_EQ(grade_band_colour(c.score), c.colour) << (c.score ? *c.score : -99);
    }
}

TEST(ArtText, Capitals) {
    EXPECT_EQ(state_capital("TX"), "Austin");
    EXPECT_EQ(state_capital("QC"), "Qu\xc3\xa9" "bec");
    EXPECT_EQ(state_capital("GU"), "Hag\xc3\xa5t\xc3\xb1" "a");
    EXPECT_EQ(state_capital("NU"), "Iqaluit");
    // Codes must match exactly, in upper case and full length.
    EXPECT_EQ(state_capital("ca"), std::nullopt);
    EXPECT_EQ(state_capital("CAL"), std::nullopt);
    EXPECT_EQ(state_capital(""), std::nullopt);
}

TEST(ArtShapes, StateCountiesInIdOrder) {
    MapShapes shapes;
    shapes.counties = {{"48453", {{{0, 0}}}}, {"48001", {}}, {"4801", {}}, {"06001", {}}};
    auto found = state_county_shapes(shapes, "48");
    std::vector<std::string> ids;
    for (const auto* e : found) ids.push_back(e->first);
    // Ids are ordered as text, not as numbers: at the fourth character 0 comes before 1, so 48001
    // precedes the shorter 4801.
    EXPECT_EQ(ids, (std::vector<std::string>{"48001", "4801", "48453"}));
    EXPECT_TRUE(state_county_shapes(shapes, "99").empty());
}

TEST(ArtImagery, ImageElementThroughTheFrame) {
    Imagery img{{0xFF, 0xD8, 0xFF}, 10, 20, 110, 70};
    ArtFrame f{0, 0, 0, 0, 2, 5, 6};
    // Position is 5 + 10 x 2 = 25 and 6 + 20 x 2 = 46; the size is scaled without the offset, 100
    // x 2 by 50 x 2.
    EXPECT_EQ(imagery_image_svg(img, f, "opacity=\"0.5\""),
              R"(<image href="data:image/jpeg;base64,/9j/" x="25.0" y="46.0" width="200.0" height="100.0" preserveAspectRatio="none" opacity="0.5"/>)");
    EXPECT_TRUE(imagery_image_svg(img, f, "").ends_with(R"(preserveAspectRatio="none" />)"));
}

TEST(ArtTowns, MarkersPlatesAndCollisions) {
    set_thread_edition("US");
    const double lng = -97.74306;
    const double lat = 30.26715;
    Town austin{"Austin", lat, lng, 931830};
    ShapeBounds box{0, 0, 400, 300};

    // Label on the right: w = 6 x 11 x 0.56 + 10 = 46.96, h = 18.
    std::string one = town_markers_svg({austin}, frame_placing(lng, lat, 100, 100), box, 11);
    EXPECT_EQ(one, std::string(R"~(<rect x="109.0" y="91.0" width="47.0" height="18.0" rx="1.5" fill="#FFFFFF" fill-opacity="0.94" filter="url(#soft)"/>)~") +
                       R"(<text x="114.0" y="104.0" font-family="IBM Plex Sans" font-stretch="condensed" font-weight="700" font-size="11" fill="#1D2A22">Austin</text>)" +
                       R"(<circle cx="100.0" cy="100.0" r="5.2" fill="#1D2A22" stroke="#FFFFFF" stroke-width="2"/>)");

    // Near the right edge the label goes left: X + 10 + w >= 396.
    std::string left = town_markers_svg({austin}, frame_placing(lng, lat, 340, 100), box, 11);
    // 340 + 10 + 46.96 = 396.96 passes the limit, so the plate starts at 340 - 9 - 46.96 = 284.04.
    EXPECT_TRUE(left.starts_with(R"(<rect x="284.0")")) << left;

    // Within 8 units of the edge, or outside: nothing.
    for (Point at : {Point{8, 100}, Point{392, 100}, Point{100, 8}, Point{100, 292}, Point{-50, 100}}) {
        // The limit itself is excluded on all four sides; half a unit further in, the town is
        // drawn.
        EXPECT_EQ(town_markers_svg({austin}, frame_placing(lng, lat, at.x, at.y), box, 11), "") << at.x << "," << at.y;
    }
    EXPECT_NE(town_markers_svg({austin}, frame_placing(lng, lat, 8.5, 100), box, 11), "");

    // A second town at the same spot collides and is left out whole; one far
    // enough below is drawn. Characters are counted, not bytes.
    Town twin{"Qu\xc3\xa9" "bec", lat, lng, 10};
    EXPECT_EQ(count(town_markers_svg({austin, twin}, frame_placing(lng, lat, 100, 100), box, 11), "<circle"), 1u);
    std::string name_width = town_markers_svg({twin}, frame_placing(lng, lat, 100, 100), box, 10);
    // The name has 6 characters but 7 bytes; counting bytes would give 49.2.
    EXPECT_NE(name_width.find(R"(width="43.6")"), std::string::npos) << name_width;  // 6 x 10 x 0.56 + 10
    EXPECT_NE(name_width.find(R"(font-size="10")"), std::string::npos);
}

TEST(ArtTowns, EarlierTownWinsAConflict) {
    set_thread_edition("US");
    // Two places on one meridian; the frame's scale sets how far apart their
    // plates stand. Plates of font 11 are 22 units tall with their margins.
    const double lng = -97.74306;
    Point a = project_point(lng, 30.2);
    Point b = project_point(lng, 30.0);
    ASSERT_GT(b.y, a.y);
    ShapeBounds box{0, 0, 400, 300};
    std::vector<Town> towns{{"North", 30.2, lng, 5}, {"South", 30.0, lng, 50}};
    for (double gap : {21.99, 22.01}) {
        double k = gap / (b.y - a.y);
        // Places North at (100, 100) and South exactly gap units below it.
        ArtFrame f{a.x - 100 / k, a.y - 100 / k, 0, 0, k, 0, 0};
        std::string svg = town_markers_svg(towns, f, box, 11);
        EXPECT_NE(svg.find(">North<"), std::string::npos);
        // South has ten times the people and still gives way, so the order of the list decides,
        // not the population.
        EXPECT_EQ(svg.find(">South<") != std::string::npos, gap > 22) << gap;
    }
}
