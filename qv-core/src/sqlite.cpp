#include "qv/sqlite.hpp"

#include <climits>
#include <string>

namespace qv {

Error db_error(sqlite3* db) {
    if (db == nullptr) return Error("out of memory");
    return Error(sqlite3_errmsg(db));
}

Result<Stmt> prepare(sqlite3* db, std::string_view sql) {
    if (sql.size() > static_cast<std::size_t>(INT_MAX)) return fail("SQL text too long");
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    Stmt st(raw);
    if (rc != SQLITE_OK) return std::unexpected(db_error(db));
    if (!st) return fail("SQL statement is empty");
    return st;
}

}  // namespace qv
