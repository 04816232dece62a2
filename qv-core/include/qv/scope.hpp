#pragma once
// Which areas a pack covers, from its meta table's 'scope' row.
#include <set>
#include <string>

#include "qv/sqlite.hpp"

namespace qv {

struct PackScope {
    // Every area, or exactly the listed codes (ascending byte order, each once;
    // possibly none).
    bool all = true;
    std::set<std::string> codes;

    static PackScope every() { return {}; }
    static PackScope of(std::set<std::string> codes) { return {false, std::move(codes)}; }
    bool operator==(const PackScope&) const = default;
};

// Never fails: a missing table, row or value, or any database error, means
// every area.
PackScope read_pack_scope(sqlite3* db);

// "all" means every area; anything else is a comma-separated list whose
// non-empty pieces are taken exactly as written.
PackScope parse_pack_scope(std::string_view text);

}  // namespace qv
