#include <gtest/gtest.h>

#include "qv/rows.hpp"
#include "support/fixture.hpp"

using namespace qv;

namespace {

Db sample() {
    return qv::testing::memory_db(R"(
        CREATE TABLE t(a, b);
        INSERT INTO t VALUES(1, 'one');
        INSERT INTO t VALUES(2.0, CAST(x'61FF62' AS TEXT));
        INSERT INTO t VALUES(9e999, x'00FF');
        INSERT INTO t VALUES(-9e999, NULL);
    )");
}

}  // namespace

TEST(Rows, ValuesByStorageClass) {
    auto db = sample();
    auto rows = query_rows(db.get(), "SELECT b, a FROM t ORDER BY rowid");
    ASSERT_TRUE(rows) << rows.error().message;
    EXPECT_EQ(rows->dump(),
              R"([{"a":1,"b":"one"},{"a":2.0,"b":"a)" "\xEF\xBF\xBD" R"(b"},{"a":null,"b":null},{"a":null,"b":null}])");
}

TEST(Rows, KeysSortedAndLaterDuplicateWins) {
    auto db = sample();
    auto rows = query_rows(db.get(), "SELECT 1 AS x, 'z' AS b, 2 AS x, 3 AS a");
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->dump(), R"([{"a":3,"b":"z","x":2}])");
    auto none = query_rows(db.get(), "SELECT * FROM t WHERE 0");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->dump(), "[]");
}

TEST(Rows, Parameters) {
    auto db = sample();
    auto one = query_one(db.get(), "SELECT b FROM t WHERE b = ?1", "one");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->dump(), R"({"b":"one"})");

    // The value is bound as text: no SQL reaches the statement through it.
    auto missing = query_one(db.get(), "SELECT b FROM t WHERE b = ?1", "one' OR '1'='1");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "not found");

    auto first = query_one(db.get(), "SELECT a FROM t WHERE ?1 = 'x' ORDER BY rowid", "x");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->dump(), R"({"a":1})");

    auto two = query_rows_bound(db.get(), "SELECT ?1 AS p, ?2 AS q", {"a", "b"});
    ASSERT_TRUE(two);
    EXPECT_EQ(two->dump(), R"([{"p":"a","q":"b"}])");

    struct Case {
        const char* sql;
        int given;
    } wrong[] = {{"SELECT 1", 1}, {"SELECT ?1", 0}, {"SELECT ?1, ?2", 1}};
    for (const auto& c : wrong) {
        auto r = c.given == 0 ? query_rows(db.get(), c.sql) : query_rows_with_params(db.get(), c.sql, "v");
        ASSERT_FALSE(r) << c.sql;
        EXPECT_TRUE(r.error().message.starts_with("wrong number of parameters")) << r.error().message;
    }
}

TEST(Rows, DatabaseErrorsPassUp) {
    auto db = sample();
    auto bad = query_rows(db.get(), "SELECT * FROM nowhere");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message, "no such table: nowhere");

    // A second statement is refused rather than silently dropped; trailing
    // white space and comments are fine.
    auto two = query_rows(db.get(), "SELECT 1; SELECT 2");
    ASSERT_FALSE(two);
    EXPECT_EQ(two.error().message, "multiple statements provided");
    EXPECT_TRUE(query_rows(db.get(), "SELECT 1; -- done\n "));

    EXPECT_EQ(count_rows(db.get(), "t"), 4);
    auto missing = count_rows(db.get(), "cities");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "no such table: cities");
}

TEST(Rows, Texts) {
    auto db = sample();
    EXPECT_EQ(query_texts(db.get(), "SELECT b FROM t WHERE rowid = 1"), (std::vector<std::string>{"one"}));
    EXPECT_EQ(query_texts(db.get(), "SELECT b FROM t WHERE 0"), std::vector<std::string>{});
    // Invalid UTF-8, a number, NULL, a blob: each is refused and nothing is kept.
    for (const char* sql : {"SELECT b FROM t ORDER BY rowid", "SELECT 'ok' UNION ALL SELECT 5",
                            "SELECT NULL", "SELECT x'41'"}) {
        EXPECT_FALSE(query_texts(db.get(), sql)) << sql;
    }
}
