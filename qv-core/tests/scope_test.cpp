#include <gtest/gtest.h>

#include "qv/scope.hpp"
#include "support/fixture.hpp"

using namespace qv;

TEST(PackScope, ReadFromMeta) {
    using Codes = std::set<std::string>;
    const std::string table = "CREATE TABLE meta(key TEXT, value);";
    struct Case {
        std::string sql;
        PackScope want;
    } cases[] = {
        {"", PackScope::every()},
        {table, PackScope::every()},
        {table + "INSERT INTO meta VALUES('scope', NULL);", PackScope::every()},
        {table + "INSERT INTO meta VALUES('scope', 5);", PackScope::every()},
        {table + "INSERT INTO meta VALUES('scope', x'4F48');", PackScope::every()},
        {table + "INSERT INTO meta VALUES('scope', CAST(x'4FFF' AS TEXT));", PackScope::every()},
        {table + "INSERT INTO meta VALUES('scope', 'all');", PackScope::every()},
        {table + "INSERT INTO meta VALUES('scope', 'ALL');", PackScope::of(Codes{"ALL"})},
        {table + "INSERT INTO meta VALUES('scope', ' all');", PackScope::of(Codes{" all"})},
        {table + "INSERT INTO meta VALUES('scope', 'TX,CA,TX');", PackScope::of(Codes{"CA", "TX"})},
        {table + "INSERT INTO meta VALUES('scope', 'CA,,TX,');", PackScope::of(Codes{"CA", "TX"})},
        {table + "INSERT INTO meta VALUES('scope', 'CA, TX');", PackScope::of(Codes{" TX", "CA"})},
        {table + "INSERT INTO meta VALUES('scope', '');", PackScope::of({})},
        {table + "INSERT INTO meta VALUES('scope', ',,,');", PackScope::of({})},
        {table + "INSERT INTO meta VALUES('scope', 'OH'); INSERT INTO meta VALUES('scope', 'all');",
         PackScope::of(Codes{"OH"})},
        {table + "INSERT INTO meta VALUES('year', '2026');", PackScope::every()},
    };
    for (const auto& c : cases) {
        auto db = qv::testing::memory_db(c.sql);
        const PackScope got = read_pack_scope(db.get());
        EXPECT_EQ(got.all, c.want.all) << c.sql;
        EXPECT_EQ(got.codes, c.want.codes) << c.sql;
    }
    // The ordered set keeps byte order, so a leading space sorts first.
    EXPECT_EQ(*parse_pack_scope("CA, TX").codes.begin(), " TX");
}
