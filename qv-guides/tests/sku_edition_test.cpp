#include <gtest/gtest.h>

#include <thread>

#include "qv/guides/edition.hpp"
#include "qv/guides/sku.hpp"

using namespace qv::guides;
using Kind = GuideTarget::Kind;

TEST(ParseGuideSku, AcceptsTheGrammar) {
    struct Case {
        const char* code;
        Kind kind;
        const char* target;
    };
    for (const Case& c : {Case{"guide:state:ca", Kind::State, "CA"}, Case{"guide:state:NSW", Kind::State, "NSW"},
                          Case{"guide:state:1x", Kind::State, "1X"}, Case{"guide:state:\xc3\xa9", Kind::State, "\xc3\xa9"},
                          Case{"guide:county:1001", Kind::County, "1001"},
                          Case{"guide:county:01001", Kind::County, "01001"},
                          Case{"guide:county:E06000001", Kind::County, "E06000001"},
                          Case{"guide:county:S12000033", Kind::County, "S12000033"}}) {
        auto t = parse_guide_sku(c.code);
        ASSERT_TRUE(t.has_value()) << c.code;
        EXPECT_EQ(*t, (GuideTarget{c.kind, c.target})) << c.code;
    }
}

TEST(ParseGuideSku, RefusesWithTheWholeCode) {
    for (const char* code :
         {"guide:state:c", "guide:state:ABCD", "guide:county:010011", "guide:county:01a01", "guide:county:e06000001",
          "guide:county:X06000001", "guide:county:E0600000A", "guide:county:123", "Guide:state:CA", "guide:State:CA",
          "guide:state:CA:", "guide::CA", "guide:city:x", "guide:state", ""}) {
        auto t = parse_guide_sku(code);
        ASSERT_FALSE(t.has_value()) << code;
        EXPECT_EQ(t.error().message, std::string("unknown guide sku ") + code);
    }
}

TEST(Edition, CodesMatchExactly) {
    EXPECT_EQ(edition_from_code("FR"), Edition::FR);
    EXPECT_EQ(static_cast<int>(edition_from_code("FR")), 10);
    EXPECT_EQ(static_cast<int>(edition_from_code("IT")), 11);
    EXPECT_EQ(static_cast<int>(edition_from_code("UK")), 3);
    for (const char* us : {"GB", "fr", "USA", "", "US", "us"}) EXPECT_EQ(edition_from_code(us), Edition::US) << us;
}

TEST(Edition, IsKeptPerThread) {
    int fresh = -1, after_jp = -1, after_two = -1;
    std::thread([&] {
        fresh = static_cast<int>(current_edition());
        set_thread_edition("JP");
        after_jp = static_cast<int>(current_edition());
        set_thread_edition("nope");
        after_two = static_cast<int>(current_edition());
    }).join();
    EXPECT_EQ(fresh, 0);
    EXPECT_EQ(after_jp, 8);
    EXPECT_EQ(after_two, 0);

    set_thread_edition("IT");
    int other = -1;
    std::thread([&] { other = static_cast<int>(current_edition()); }).join();
    EXPECT_EQ(other, 0);
    EXPECT_EQ(current_edition(), Edition::IT);
    set_thread_edition("US");
}
