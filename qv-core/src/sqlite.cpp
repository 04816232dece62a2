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
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, &tail);
    Stmt st(raw);
    if (rc != SQLITE_OK) return std::unexpected(db_error(db));
    if (!st) return fail("SQL statement is empty");
    // Exactly one statement: anything after it but white space and comments
    // would otherwise be silently ignored.
    const auto used = static_cast<std::size_t>(tail - sql.data());
    if (used < sql.size()) {
        sqlite3_stmt* next = nullptr;
        const int rc2 = sqlite3_prepare_v2(db, tail, static_cast<int>(sql.size() - used), &next, nullptr);
        Stmt second(next);
        if (rc2 != SQLITE_OK) return std::unexpected(db_error(db));
        if (second) return fail("multiple statements provided");
    }
    return st;
}

Result<void> bind_texts(sqlite3* db, sqlite3_stmt* st, std::span<const std::string_view> values) {
    const int want = sqlite3_bind_parameter_count(st);
    if (static_cast<std::size_t>(want) != values.size()) {
        return fail("wrong number of parameters: the statement takes " + std::to_string(want) + ", " +
                    std::to_string(values.size()) + " given");
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (sqlite3_bind_text64(st, static_cast<int>(i + 1), values[i].data(), values[i].size(), SQLITE_TRANSIENT,
                                SQLITE_UTF8) != SQLITE_OK) {
            return std::unexpected(db_error(db));
        }
    }
    return {};
}

}  // namespace qv
