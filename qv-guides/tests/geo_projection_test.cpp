/*
 * Checks how longitude and latitude become canvas points in each edition, including the inset
 * boxes for distant regions, and how the edition itself is chosen. The edition is state held per
 * thread and read by the projection, so a test sets it before projecting. Tests that change it on
 * the main thread put US back at the end, because later tests run on the same thread.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "qv/guides/edition.hpp"
#include "qv/guides/geo/projection.hpp"
#include "qv/guides/geo/svg.hpp"

using namespace qv::guides;

namespace {

// Rounded text gives a tolerance of about 0.005 units and makes a failure easy to read.
std::string two_decimals(Point p) { return fixed(p.x, 2) + "," + fixed(p.y, 2); }

// Longitude comes first, the order in which the projection takes it.
struct Case {
    const char* edition;
    double lon, lat;
    const char* lands;
};

}  // namespace

TEST(Projection, WorkedPointsOfEveryEdition) {
    const std::vector<Case> cases = {
        {"US", -122.4194, 37.7749, "34.84,261.44"},   // lower 48
        {"US", -149.9, 61.2, "112.29,544.42"},        // Alaska
        {"US", -157.86, 21.31, "266.92,549.12"},      // Hawaii
        {"US", -66.1, 18.47, "898.54,551.61"},        // Puerto Rico
        {"US", 144.75, 13.48, "34.23,433.03"},        // Guam
        {"US", -170.7, -14.28, "90.62,437.78"},       // American Samoa
        {"US", -130, 45, "-35.20,64.72"},             // latitude not above 50: lower 48
        {"US", 173.2, 52.9, "-601.02,-584.63"},       // east of the antimeridian: no box
        {"PT", -9.14, 38.72, "640.07,400.25"},
        {"PT", -25.67, 37.74, "300.41,215.51"},       // Azores inset
        {"PT", -16.91, 32.65, "313.82,521.01"},       // Madeira inset
        {"PT", -20, 38, "-336.20,411.41"},            // in neither: the test is strict
        {"CA", -75.7, 45.42, "633.37,536.40"},
        {"AU", 151.21, -33.87, "750.07,438.56"},
        {"UK", -0.13, 51.51, "587.07,517.69"},
        {"NZ", 174.78, -41.29, "552.74,323.46"},
        {"IE", -6.26, 53.35, "668.73,314.10"},
        {"MX", -99.13, 19.43, "552.31,453.48"},
        {"JP", 139.69, 35.69, "633.22,291.79"},
        {"ZA", 28.05, -26.2, "624.56,195.95"},
        {"FR", 2.35, 48.86, "475.82,147.10"},
        {"IT", 12.5, 41.9, "475.87,274.02"},
    };
    for (const auto& c : cases) {
        set_thread_edition(c.edition);
        EXPECT_EQ(two_decimals(project_point(c.lon, c.lat)), c.lands) << c.edition << " " << c.lon << " " << c.lat;
    }
    set_thread_edition("US");
}

TEST(Projection, BoxEdgesAreOutside) {
    set_thread_edition("US");
    // Longitude -129 exactly is not Alaska: the lower-48 row takes it.
    Point edge = project_point(-129, 60);
    // The plain lower-48 formula, called directly; 487.5, 305 is the middle of the 975 x 610
    // canvas. The comparison below is exact, so the edge point must pass through the same row.
    Point lower48 = conic_equal_area(-129, 60, 96, -0.6, 38.7, 29.5, 45.5, 1300, 487.5, 305);
    EXPECT_EQ(edge, lower48);
    // A step of 0.0001 degrees further west enters the Alaska box, and the jump of over 100 units
    // shows that a different row answered.
    Point alaska = project_point(-129.0001, 60);
    EXPECT_GT(std::abs(alaska.x - edge.x), 100);
}

TEST(Projection, NotANumberGivesNotANumber) {
    for (const char* e : {"US", "CA", "PT", "JP"}) {
        set_thread_edition(e);
        // Comparisons with a not-a-number value are false, so a box test cannot claim the point;
        // the value must come through rather than turn into a place.
        Point p = project_point(std::nan(""), 40);
        EXPECT_TRUE(std::isnan(p.x)) << e;
    }
    set_thread_edition("US");
}

TEST(Projection, NewZealandDoesNotWrapTheAntimeridian) {
    set_thread_edition("NZ");
    // Longitude -176.56 is the same meridian as 183.44, just east of the mainland, yet the point
    // must land at least a full canvas width or height beyond the canvas.
    Point p = project_point(-176.56, -43.95);
    EXPECT_TRUE(p.x < -975 || p.x > 2 * 975 || p.y < -610 || p.y > 2 * 610) << two_decimals(p);
    set_thread_edition("US");
}

TEST(Projection, EachThreadUsesItsOwnEdition) {
    std::string fr, us;
    std::thread a([&] {
        set_thread_edition("FR");
        fr = two_decimals(project_point(2.35, 48.86));
    });
    // This thread sets no edition, so it must see the default even while the other one uses FR.
    // Both strings are read after the joins, so the threads do not race on them.
    std::thread b([&] { us = two_decimals(project_point(2.35, 48.86)); });
    a.join();
    b.join();
    EXPECT_EQ(fr, "475.82,147.10");
    set_thread_edition("US");
    EXPECT_EQ(us, two_decimals(project_point(2.35, 48.86)));
    EXPECT_NE(us, fr);
}

TEST(Edition, CodesAreExactTwoCapitalLetters) {
    const std::vector<std::pair<const char*, Edition>> cases = {
        {"FR", Edition::FR}, {"IT", Edition::IT}, {"UK", Edition::UK}, {"JP", Edition::JP}, {"CA", Edition::CA},
        {"GB", Edition::US}, {"fr", Edition::US}, {"USA", Edition::US}, {"", Edition::US}, {"US", Edition::US},
    };
    // A fresh thread is needed to see the untouched default, which the main thread may have
    // overwritten.
    std::thread([&] {
        EXPECT_EQ(current_edition(), Edition::US);
        for (const auto& [code, edition] : cases) {
            // Starting from JP shows that an unknown code such as GB or fr goes back to US instead
            // of leaving the previous edition in place.
            set_thread_edition("JP");
            set_thread_edition(code);
            EXPECT_EQ(current_edition(), edition) << code;
        }
    }).join();
}
