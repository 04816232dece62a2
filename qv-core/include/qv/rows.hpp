#pragma once
// Database rows as JSON. A RowObject is a JSON object keyed by column name
// (keys ascending, byte-wise; of two equal names the later column wins).
// INTEGER -> integer, finite REAL -> number, infinite REAL -> null,
// TEXT -> string (invalid UTF-8 replaced by U+FFFD), NULL and BLOB -> null.
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qv/error.hpp"
#include "qv/sqlite.hpp"

namespace qv {

using Json = nlohmann::json;
using RowObject = Json;

inline constexpr std::string_view kNotFound = "not found";

// All rows of a statement as a JSON array of RowObjects, each value bound to
// ?1, ?2, ... as text. The statement must take exactly values.size() parameters.
Result<Json> query_rows_bound(sqlite3* db, std::string_view sql, std::span<const std::string_view> values);

inline Result<Json> query_rows_bound(sqlite3* db, std::string_view sql,
                                     std::initializer_list<std::string_view> values) {
    return query_rows_bound(db, sql, std::span<const std::string_view>(values.begin(), values.size()));
}

// A statement without parameters.
Result<Json> query_rows(sqlite3* db, std::string_view sql);

// A statement with exactly one parameter, ?1.
Result<Json> query_rows_with_params(sqlite3* db, std::string_view sql, std::string_view value);

// The first row of query_rows_with_params; no row is "not found".
Result<RowObject> query_one(sqlite3* db, std::string_view sql, std::string_view value);

// SELECT COUNT(*) FROM <table>; the name goes into the SQL as it is, so
// callers pass fixed names only.
Result<std::int64_t> count_rows(sqlite3* db, std::string_view table);

// Column 0 of every row of a statement without parameters; a value that is
// not valid UTF-8 text is an error.
Result<std::vector<std::string>> query_texts(sqlite3* db, std::string_view sql);

// The JSON form of one column value of the current row.
Json column_json(sqlite3_stmt* st, int column);

}  // namespace qv
