/*
 * Pins the SVG text that marks ideal spots and spots to avoid on a map seen from above. The
 * AboveMarks tests hand drawing coordinates straight to the arrow, label and cross code. The
 * AboveView tests start from shapes, scores and towns, call the view or its spot search, and work
 * out expected positions with a frame built from the same padding and box as the view's. Much of
 * the comparison is on exact text with one decimal, so random seeds, number of draws and drawing
 * order all matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "qv/guides/cover/above.hpp"
#include "qv/guides/geo/projection.hpp"
#include "svg_support.hpp"

using namespace qv::guides;
using qv::guides::testing::box;
using qv::guides::testing::count;
using qv::guides::testing::has;

namespace {

// An empty optional means the county has no score, which is different from a low score: it turns
// the marks off.
const ScoreFn kNoScores = [](const std::string&) { return std::optional<double>(); };
const ScoreFn kScored = [](const std::string&) { return std::optional<double>(6.5); };

constexpr double kLng = -97.74306;
constexpr double kLat = 30.26715;
// The closing attributes of an ideal circle, without its position, so that counting this string
// counts circles.
const std::string kIdealCircle = R"(r="5.5" fill="#FBF8F1" stroke="#1D2A22" stroke-width="1.6"/>)";
// The end of one cross stroke. A cross has two strokes, so one cross counts as 2.
const std::string kCross = R"(stroke="#C8553D" stroke-width="3.6" stroke-linecap="round"/>)";

// Rounds to one decimal like the drawing code, so a computed point can be searched for as text.
std::string circle_at(Point p) {
    return "<circle cx=\"" + fixed(p.x, 1) + "\" cy=\"" + fixed(p.y, 1) + "\" " + kIdealCircle;
}

}  // namespace

TEST(AboveMarks, SketchRngDraws) {
    SketchRng twenty(20);
    // Compared for exact equality, since the jitter of every sketched line is computed from these
    // draws. The second draw shows that the state moves on, and seed 0 shows that zero is a usable
    // seed.
    EXPECT_EQ(twenty.next(), 0.978218974545598);
    EXPECT_EQ(twenty.next(), 0.25587241165339947);
    EXPECT_EQ(SketchRng(0).next(), 0.07820865465328097);
}

TEST(AboveMarks, SketchArrow) {
    // Seed 20 bends to (M.x - 0.22 d.y, M.y - 0.22 d.x): from (0, 0) to
    // (100, 0) the end is (91, 0), the middle (45.5, 0) and C (45.5, -22).
    std::string out;
    // The tip stops 9 units short of the target, at 91, but the bend is taken from the full
    // distance: 0.22 x 100 = 22, not 0.22 x 91.
    sketch_arrow_svg(out, {0, 0}, {100, 0}, 20, "#FBF8F1");
    const std::string attrs = R"(" fill="none" stroke="#FBF8F1" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"/>)";
    ASSERT_TRUE(out.starts_with(R"(<path d="M0.0,0.0 Q45.5,-22.0 91.0,0.0)" + attrs + R"(<path d="M)")) << out;
    EXPECT_EQ(count(out, "<path"), 2u);
    EXPECT_TRUE(out.ends_with(attrs));
    // The head is a single path that runs from one wing through the tip to the other wing, so the
    // tip stands between two line commands.
    EXPECT_TRUE(has(out, " L91.0,0.0 L"));

    // Start and target alike: every point is the start.
    std::string same;
    // The distance is zero here, so a direction found by dividing by it would put NaN into the
    // path. The full text is compared to show that no such number gets in.
    sketch_arrow_svg(same, {10, 10}, {10, 10}, 3, "#C8553D");
    EXPECT_EQ(same, R"(<path d="M10.0,10.0 Q10.0,10.0 10.0,10.0" fill="none" stroke="#C8553D" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"/><path d="M10.0,10.0 L10.0,10.0 L10.0,10.0" fill="none" stroke="#C8553D" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"/>)");

    // A target 4 units away: the end lies 5 units behind the start.
    std::string near;
    // The gap of 9 units is kept even when the target is nearer than that: 4 - 9 = -5.
    sketch_arrow_svg(near, {0, 0}, {4, 0}, 0, "#C8553D");
    EXPECT_TRUE(has(near, " -5.0,0.0\"")) << near;
}

TEST(AboveMarks, LabelPlacement) {
    struct Case {
        std::vector<Point> ideal;
        std::vector<Point> avoid;
        double top;
        double bottom;
        // A fragment to look for, not the whole output. Rows that contain a rotate transform use
        // the ~ delimiter, because the characters )" inside them would end a plain raw string.
        const char* expected;
    };
    // The ideal label stands 26 above top but not higher than 34: top 100 gives 74, and top 20
    // gives 34 instead of -6. The avoid label stands 34 below bottom but stays on the page: bottom
    // 300 gives 334, and 450 gives 456 instead of 484. Sideways the labels are held in as well:
    // marks at x 40 and 690 put the ideal label at 24 and 586, and marks at 5 and 690 put the
    // avoid label at 20 and 596.
    const Case cases[] = {
        {{{40, 200}}, {}, 100, 300, R"~(<text x="24" y="74" font-family="Caveat" font-weight="700" font-size="34" fill="#FBF8F1" stroke="#1D2A22" stroke-width="4" paint-order="stroke" stroke-linejoin="round" transform="rotate(-6 24 74)">ideal</text>)~"},
        {{{690, 200}}, {}, 20, 300, R"(<text x="586" y="34" )"},
        {{{100, 200}, {301, 200}}, {}, 100, 300, R"(<text x="170" y="74" )"},
        {{}, {{300, 200}}, 100, 450, R"~(<text x="274" y="456" font-family="Caveat" font-weight="700" font-size="32" fill="#C8553D" stroke="#FBF8F1" stroke-width="4" paint-order="stroke" stroke-linejoin="round" transform="rotate(-5 274 456)">avoid</text>)~"},
        {{}, {{5, 200}}, 100, 300, R"(<text x="20" y="334" )"},
        {{}, {{690, 200}}, 100, 300, R"(<text x="596" y="334" )"},
    };
    for (const Case& c : cases) {
        std::string out;
        ideal_avoid_marks_svg(out, c.ideal, c.avoid, 696, 470, c.top, c.bottom);
        EXPECT_TRUE(has(out, c.expected)) << out;
    }
    std::string none;
    // With no marks of either kind not even a label is written, whatever the bounds.
    ideal_avoid_marks_svg(none, {}, {}, 696, 470, 0, 0);
    EXPECT_EQ(none, "");
}

TEST(AboveMarks, OrderAndCrosses) {
    std::string out;
    ideal_avoid_marks_svg(out, {{200, 200}}, {{400, 300}, {500, 300}}, 696, 470, 100, 400);
    // ideal label, its arrow, its circle; then crosses, avoid arrows, label.
    auto ideal = out.find(">ideal<");
    auto circle = out.find(kIdealCircle);
    auto cross = out.find(kCross);
    auto avoid = out.find(">avoid<");
    // A missing piece gives npos, the largest value, and so fails the comparison in which it
    // stands on the left. The avoid label stands only on the right, and the check on the end of
    // the text covers it.
    EXPECT_LT(ideal, circle);
    EXPECT_LT(circle, cross);
    EXPECT_LT(cross, avoid);
    EXPECT_TRUE(out.ends_with(">avoid</text>"));
    EXPECT_EQ(count(out, kCross), 4u);
    // The stroke width tells the arrows from the crosses, which share their colour but are 3.6
    // wide.
    EXPECT_EQ(count(out, R"(stroke="#C8553D" stroke-width="2.4")"), 4u);  // two arrows, two paths each
    // The first cross: seed 40, jitter r x 2.16 - 1.08.
    SketchRng rng(40);
    // Twelve draws make one cross: two strokes, each with x and y for its start, control point and
    // end. Index 0 stays unused so that the numbers match the order of the draws.
    double j[13];
    // The draws are stored first because C++ leaves open in which order the operands of + are
    // evaluated; calling next() inside the long expression below could mix them up. A draw of 0.5
    // gives no jitter, and the range is -1.08 to 1.08.
    for (int n = 1; n <= 12; ++n) j[n] = rng.next() * 2.16 - 1.08;
    auto pt = [](double x, double y) { return fixed(x, 1) + "," + fixed(y, 1); };
    // The strokes reach about 9 units from the centre (400, 300), a little less at some ends: 8.1
    // and 8.55. The last offset is written out in full so that the rounding to one decimal starts
    // from the same double.
    std::string first = "<path d=\"M" + pt(391 + j[1], 291 + j[2]) + " Q" + pt(400 + j[3], 300 + j[4]) + " " +
                        pt(409 + j[5], 308.1 + j[6]) + "\" fill=\"none\" " + kCross + "<path d=\"M" +
                        pt(408.1 + j[7], 291 + j[8]) + " Q" + pt(400 + j[9], 300 + j[10]) + " " +
                        pt(400 - 8.549999999999999 + j[11], 309 + j[12]) + "\" fill=\"none\" " + kCross;
    EXPECT_TRUE(has(out, first)) << out;
}

TEST(AboveView, CountyViewDocumentAndImagery) {
    set_thread_edition("US");
    Point p = project_point(kLng, kLat);
    MapShapes shapes;
    // The state reaches 100 map units from the town on each side and the focus county 10. The
    // second county touches the focus only at its top-left corner.
    shapes.states = {{"48", box(p.x - 100, p.y - 100, p.x + 100, p.y + 100)}};
    shapes.counties = {{"48453", box(p.x - 10, p.y - 10, p.x + 10, p.y + 10)},
                       {"48001", box(p.x - 100, p.y - 100, p.x - 10, p.y - 10)}};
    std::vector<Town> towns{{"Austin", kLat, kLng, 931830}};
    Imagery img{{0xFF, 0xD8, 0xFF}, p.x - 20, p.y - 20, p.x + 20, p.y + 20};
    auto with = above_view_svg(shapes, "48", "48453", kScored, towns, {}, img, 504);
    auto without = above_view_svg(shapes, "48", "48453", kScored, towns, {}, std::nullopt, 504);
    // Two layers are checked: the result, which can hold an error, and the optional inside it,
    // which is empty when there is nothing to draw.
    ASSERT_TRUE(with && *with);
    ASSERT_TRUE(without && *without);
    // The height follows from the width: 504 x 470 / 696 = 340.3, written as 340.
    EXPECT_TRUE(without->value().starts_with(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 696 470" width="504" height="340"><defs>)"));
    auto start = with->value().find("<image ");
    ASSERT_NE(start, std::string::npos);
    auto end = with->value().find("/>", start) + 2;
    // Cutting the image element out must give the other document exactly, so imagery may add one
    // element and change nothing else. The 2 added above is the length of the closing "/>".
    EXPECT_EQ(with->value().substr(0, start) + with->value().substr(end), without->value());
    EXPECT_TRUE(with->value().substr(start, end - start).ends_with(R"(preserveAspectRatio="none" />)"));
    const std::string& svg = without->value();
    // The last path starts with the whole page as a rectangle and goes on with the county's rings.
    // With the even-odd rule the county becomes a hole, so the veil covers only what lies around
    // it.
    EXPECT_TRUE(has(svg, R"(</defs><rect width="696" height="470" fill="#E2D9C6"/><rect width="696" height="470" fill="#EFE9DC" fill-opacity="0.18"/><path d="M0,0H696V470H0ZM)"));
    EXPECT_TRUE(has(svg, R"(" fill="#EFE9DC" fill-opacity="0.38" fill-rule="evenodd"/>)"));
    // The state's other county traced, the focus itself not.
    EXPECT_EQ(count(svg, R"(fill="none" stroke="#FBF8F1" stroke-opacity="0.8" stroke-width="1"/>)"), 1u);
    EXPECT_TRUE(has(svg, R"(fill="none" stroke="#1D2A22" stroke-width="2.6" stroke-linejoin="round"/>)"));
    EXPECT_TRUE(has(svg, R"(font-size="11.5" fill="#1D2A22">Austin</text>)"));
    EXPECT_EQ(count(svg, kIdealCircle), 1u);
    EXPECT_EQ(count(svg, kCross), 2u);
    // Same inputs, same text.
    EXPECT_EQ(above_view_svg(shapes, "48", "48453", kScored, towns, {}, std::nullopt, 504)->value(), svg);

    // An unknown county or state is not an error: the result holds a value, and that value is an
    // empty optional.
    EXPECT_FALSE(above_view_svg(shapes, "48", "48999", kScored, towns, {}, img, 504).value());
    EXPECT_FALSE(above_view_svg(shapes, "47", std::nullopt, kScored, towns, {}, img, 504).value());
}

TEST(AboveView, CountyIdealAndAvoid) {
    set_thread_edition("US");
    Point p = project_point(kLng, kLat);
    MapShapes shapes;
    shapes.states = {{"48", box(p.x - 100, p.y - 100, p.x + 100, p.y + 100)}};
    const Rings county = box(p.x - 10, p.y - 10, p.x + 10, p.y + 10);
    shapes.counties = {{"48453", county}};
    ShapeBounds b = ring_bounds(county);
    // Padding and box must be the ones the view uses, or the mapped points below would not be
    // found in its text.
    ArtFrame frame = fit_art_frame(b, 0.14, 0, 0, 696, 470);
    // The search walks a grid of 40 by 40 cells over the county's bounds. The county is 20 wide,
    // so a cell is 0.5 wide and the first centre lies 0.25 in from the corner.
    Point first_cell = frame.map({b.x0 + 0.5 * (b.x1 - b.x0) / 40, b.y0 + 0.5 * (b.y1 - b.y0) / 40});

    // No towns: the ideal circle at the first inside cell; no cross.
    auto bare = above_view_svg(shapes, "48", "48453", kScored, {}, {}, std::nullopt, 504);
    ASSERT_TRUE(bare && *bare);
    EXPECT_TRUE(has(**bare, circle_at(first_cell))) << **bare;
    EXPECT_FALSE(has(**bare, kCross));
    EXPECT_FALSE(has(**bare, ">avoid<"));

    // Towns under 1000 people do not push the ideal spot; 999 and 1000 differ.
    std::vector<Town> small{{"Hamlet", kLat, kLng, 999}};
    auto hamlet = above_view_svg(shapes, "48", "48453", kScored, small, {}, std::nullopt, 504);
    EXPECT_TRUE(has(**hamlet, circle_at(first_cell)));
    small[0].population = 1000;
    auto town = above_view_svg(shapes, "48", "48453", kScored, small, {}, std::nullopt, 504);
    EXPECT_FALSE(has(**town, circle_at(first_cell)));
    EXPECT_EQ(count(**town, kIdealCircle), 1u);

    // Of two equally large towns the later one is crossed out.
    std::vector<Town> twins{{"First", kLat + 0.05, kLng, 5000}, {"Second", kLat - 0.05, kLng + 0.05, 5000}};
    auto crossed = above_view_svg(shapes, "48", "48453", kScored, twins, {}, std::nullopt, 504);
    ASSERT_TRUE(crossed && *crossed);
    Point second = frame.map(project_point(kLng + 0.05, kLat - 0.05));
    std::string expected;
    // The ideal list is empty although the view has an ideal spot, as the jitter of the crosses
    // does not depend on it. Top and bottom are 0 here, so label and arrow would differ from the
    // view's.
    ideal_avoid_marks_svg(expected, {}, {second}, 696, 470, 0, 0);
    // Searching from position 10 skips the path at the start and finds the second one. What is
    // compared is therefore the first stroke of the first cross, which is enough to identify the
    // town.
    EXPECT_TRUE(has(**crossed, expected.substr(0, expected.find("<path", 10)))) << **crossed;

    // A population that is not a number cannot be ranked.
    twins[1].population = std::nan("");
    auto bad = above_view_svg(shapes, "48", "48453", kScored, twins, {}, std::nullopt, 504);
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().message.find("Second"), std::string::npos);

    // Every cell centre outside the rings: no ideal circle and no label.
    shapes.counties["48453"] = {{{p.x - 10, p.y - 10}, {p.x - 9.99, p.y - 10}, {p.x - 9.99, p.y - 9.99}},
                                {{p.x + 9.99, p.y + 9.99}, {p.x + 10, p.y + 9.99}, {p.x + 10, p.y + 10}}};
    auto sliver = above_view_svg(shapes, "48", "48453", kScored, {}, {}, std::nullopt, 504);
    ASSERT_TRUE(sliver && *sliver);
    EXPECT_FALSE(has(**sliver, kIdealCircle));
    EXPECT_FALSE(has(**sliver, ">ideal<"));
}

TEST(AboveView, UnscoredCountyHasNoMarks) {
    set_thread_edition("US");
    Point p = project_point(kLng, kLat);
    MapShapes shapes;
    shapes.states = {{"48", box(p.x - 100, p.y - 100, p.x + 100, p.y + 100)}};
    shapes.counties = {{"48453", box(p.x - 10, p.y - 10, p.x + 10, p.y + 10)}};
    std::vector<Town> towns{{"Austin", kLat, kLng, 931830}, {"Manor", kLat + 0.05, kLng + 0.05, 7587}};
    auto view = above_view_svg(shapes, "48", "48453", kNoScores, towns, {}, std::nullopt, 504);
    ASSERT_TRUE(view && *view);
    // The towns are still drawn; nothing calls a spot ideal or one to avoid.
    EXPECT_TRUE(has(**view, ">Austin</text>"));
    // Both mark labels use this font, so its absence rules out "ideal" and "avoid" together.
    EXPECT_FALSE(has(**view, "Caveat"));
    EXPECT_FALSE(has(**view, kIdealCircle));
    EXPECT_FALSE(has(**view, kCross));
}

TEST(AboveView, IdealSpotKeepsAwayFromTowns) {
    set_thread_edition("US");
    Point p = project_point(kLng, kLat);
    // A town near the top-left corner pushes the spot down and right.
    Rings county = box(p.x - 10, p.y - 10, p.x + 10, p.y + 10);
    ShapeBounds b = ring_bounds(county);
    ArtFrame frame = fit_art_frame(b, 0.14, 0, 0, 696, 470);
    Point town = project_point(kLng - 0.07, kLat + 0.07);
    // Confirms that west is left in the projection; the comparisons below rely on it.
    ASSERT_LT(town.x, p.x);
    auto spot = ideal_spot_search(county, b, frame, {{"Corner", kLat + 0.07, kLng - 0.07, 20000}});
    ASSERT_TRUE(spot);
    Point centre = frame.map(p);
    // The spot comes back in drawing units, so the town has to go through the frame before the two
    // are compared. Y grows downwards, so a larger y means further south.
    EXPECT_GT(spot->x, frame.map(town).x);
    EXPECT_GT(spot->y, frame.map(town).y);
    EXPECT_GT(std::hypot(spot->x - centre.x, spot->y - centre.y), 0);
}

TEST(AboveView, StateViewMarks) {
    set_thread_edition("US");
    MapShapes shapes;
    shapes.states = {{"1", box(0, 0, 600, 300)}};
    // Single-point counties: their centres are their points.
    auto dot = [](double x, double y) { return Rings{{{x, y}}}; };
    ShapeBounds b = ring_bounds(shapes.states["1"]);
    ArtFrame frame = fit_art_frame(b, 0.06, 0, 0, 696, 430);
    // 1002 lies 69.9 drawing units below 1001, 1003 70.1.
    const double k = frame.k;
    shapes.counties = {{"1001", dot(100, 100)}, {"1002", dot(100, 100 + 69.9 / k)}, {"1003", dot(100, 100 + 70.1 / k)},
                       {"1004", dot(300, 200)}, {"1005", dot(500, 200)}};
    std::vector<std::string> asked;
    // Writes down each request, so that the number and order of the calls can be checked as well
    // as the colours.
    ScoreFn score = [&](const std::string& id) {
        asked.push_back(id);
        return id == "1005" ? std::nullopt : std::optional<double>(7);
    };
    // The ranking runs from best to worst. 9999 has no shape, so it gets no mark and leaves its
    // place to the next county.
    auto view = above_view_svg(shapes, "1", std::nullopt, score, {}, {"1001", "1002", "1003", "1004", "9999"},
                               std::nullopt, 504);
    ASSERT_TRUE(view && *view);
    const std::string& svg = **view;
    EXPECT_TRUE(svg.starts_with(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 696 430" width="504" height="311"><defs>)"));
    // Each county of the state is asked for once, in id order, whether ranked or not; 9999 is not
    // asked for at all.
    EXPECT_EQ(asked, (std::vector<std::string>{"1001", "1002", "1003", "1004", "1005"}));
    EXPECT_EQ(count(svg, R"(fill="#2F7A45" fill-opacity="0.28" stroke="#FBF8F1" stroke-opacity="0.85" stroke-width="0.8"/>)"), 4u);
    // County 1005 has no score and is still drawn, in the grey used for missing scores.
    EXPECT_EQ(count(svg, R"(fill="#D8CFBD" fill-opacity="0.28")"), 1u);
    EXPECT_TRUE(has(svg, R"(fill="none" stroke="#1D2A22" stroke-width="2.4" stroke-linejoin="round"/>)"));
    // Ideal, from the front: 1001, 1003, 1004 (1002 too close to 1001).
    // Avoid, from the back: 1004, 1003, 1001 (1002 too close to 1003).
    EXPECT_EQ(count(svg, kIdealCircle), 3u);
    EXPECT_TRUE(has(svg, circle_at(frame.map({100, 100}))));
    EXPECT_TRUE(has(svg, circle_at(frame.map({100, 100 + 70.1 / k}))));
    EXPECT_TRUE(has(svg, circle_at(frame.map({300, 200}))));
    EXPECT_FALSE(has(svg, circle_at(frame.map({100, 100 + 69.9 / k}))));
    EXPECT_EQ(count(svg, kCross), 2u * 3u);

    // One ranked county carries both marks; none ranked, no marks at all.
    auto one = above_view_svg(shapes, "1", std::nullopt, score, {}, {"1004"}, std::nullopt, 504);
    EXPECT_EQ(count(**one, kIdealCircle), 1u);
    EXPECT_EQ(count(**one, kCross), 2u);
    auto none = above_view_svg(shapes, "1", std::nullopt, score, {}, {}, std::nullopt, 504);
    EXPECT_FALSE(has(**none, "Caveat"));
    EXPECT_FALSE(has(**none, kCross));
}
