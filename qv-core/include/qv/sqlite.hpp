#pragma once
// Owning handles for SQLite connections and statements.
#include <sqlite3.h>

#include <memory>
#include <span>
#include <string_view>

#include "qv/error.hpp"

namespace qv {

struct DbClose {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
struct StmtFinalize {
    void operator()(sqlite3_stmt* st) const noexcept { sqlite3_finalize(st); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

// The connection's current error as an Error value (SQLite's own words).
Error db_error(sqlite3* db);

// Prepares exactly one statement; an SQL text with nothing to run, or with a
// second statement after the first, is an error.
Result<Stmt> prepare(sqlite3* db, std::string_view sql);

// Binds each value as text to ?1, ?2, ...; the statement must take exactly
// that many parameters.
Result<void> bind_texts(sqlite3* db, sqlite3_stmt* st, std::span<const std::string_view> values);

}  // namespace qv
