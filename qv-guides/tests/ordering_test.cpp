/*
 * Pins the two orderings that ranks and medians rest on. Counties go by falling score, then by the
 * bytes of their code, so equal scores still give one fixed order. Plain values go upwards with a
 * stable sort. NaN compares false with everything and would break a sort's rules, so both refuse a
 * list that holds one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "qv/guides/ordering.hpp"

using namespace qv::guides;
using Codes = std::vector<std::string>;

TEST(RankCounties, HigherScoreFirstThenCodeBytes) {
    EXPECT_EQ(*rank_counties_by_score({{"01003", 72.5}, {"01001", 72.5}, {"01005", 80.0}}),
              (Codes{"01005", "01001", "01003"}));
    // Byte order, not number order; a prefix sorts first.
    EXPECT_EQ(*rank_counties_by_score({{"9001", 5}, {"10001", 5}, {"01001", 5}, {"0100", 5}}),
              (Codes{"0100", "01001", "10001", "9001"}));
    // Zero equals negative zero, so the codes decide.
    EXPECT_EQ(*rank_counties_by_score({{"b", 0.0}, {"a", -0.0}, {"c", -1}}), (Codes{"a", "b", "c"}));
    // Bytes above 0x7f compare unsigned.
    EXPECT_EQ(*rank_counties_by_score({{"\xc3", 1}, {"z", 1}}), (Codes{"z", "\xc3"}));
    EXPECT_EQ(*rank_counties_by_score({}), Codes{});
}

TEST(SortValues, AscendingAndStable) {
    std::vector<double> v{3, 1, 2, 1};
    ASSERT_TRUE(sort_values_ascending(v));
    EXPECT_EQ(v, (std::vector<double>{1, 1, 2, 3}));

    std::vector<double> zeros{0.0, -0.0, 0.0};
    ASSERT_TRUE(sort_values_ascending(zeros));
    // The two zeros compare equal, so a stable sort keeps them as given: plus, minus, plus.
    EXPECT_FALSE(std::signbit(zeros[0]));
    EXPECT_TRUE(std::signbit(zeros[1]));

    std::vector<double> empty;
    ASSERT_TRUE(sort_values_ascending(empty));
    EXPECT_TRUE(empty.empty());

    // Medians are the element at n / 2.
    std::vector<double> a{4, 2, 1, 3}, b{5, 1, 4};
    ASSERT_TRUE(sort_values_ascending(a));
    ASSERT_TRUE(sort_values_ascending(b));
    // With an even count this is the upper of the two middle values: 1, 2, 3, 4 gives 3.
    EXPECT_EQ(a[a.size() / 2], 3);
    EXPECT_EQ(b[b.size() / 2], 4);

    // A county's position is the count of strictly smaller values.
    std::vector<double> m{30, 20, 10, 20};
    ASSERT_TRUE(sort_values_ascending(m));
    // In 10, 20, 20, 30 both twenties get position 1 and 30 gets 3, so ties share a position and
    // the next value skips ahead.
    auto position = [&](double x) { return std::lower_bound(m.begin(), m.end(), x) - m.begin(); };
    EXPECT_EQ(position(10), 0);
    EXPECT_EQ(position(20), 1);
    EXPECT_EQ(position(30), 3);
}

TEST(Orderings, NaNFailsInsteadOfReachingTheSort) {
    auto r = rank_counties_by_score({{"01001", 1}, {"01003", std::nan("")}});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message, "cannot order a list that holds NaN");

    std::vector<double> v{2, std::nan(""), 1};
    ASSERT_FALSE(sort_values_ascending(v).has_value());
    // The check runs before anything moves, so a failed call leaves the caller's list in its old
    // order.
    EXPECT_EQ(v[0], 2);  // untouched
}
