#include "qv/rows.hpp"

#include <cmath>

#include "qv/utf8.hpp"

namespace qv {
namespace {

std::string_view column_text(sqlite3_stmt* st, int i) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return {p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st, i))};
}

Result<Stmt> prepare_bound(sqlite3* db, std::string_view sql, std::span<const std::string_view> values) {
    auto st = prepare(db, sql);
    if (!st) return st;
    if (auto bound = bind_texts(db, st->get(), values); !bound) return std::unexpected(bound.error());
    return st;
}

}  // namespace

Json column_json(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER: return static_cast<std::int64_t>(sqlite3_column_int64(st, i));
        case SQLITE_FLOAT: {
            const double v = sqlite3_column_double(st, i);
            return std::isfinite(v) ? Json(v) : Json(nullptr);
        }
        case SQLITE_TEXT: return utf8_lossy(column_text(st, i));
        default: return nullptr;  // NULL and BLOB
    }
}

Result<Json> query_rows_bound(sqlite3* db, std::string_view sql, std::span<const std::string_view> values) {
    auto st = prepare_bound(db, sql, values);
    if (!st) return std::unexpected(st.error());
    sqlite3_stmt* s = st->get();

    const int n = sqlite3_column_count(s);
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const char* name = sqlite3_column_name(s, i);
        if (name == nullptr) return fail(sqlite3_errstr(SQLITE_NOMEM));
        names.emplace_back(utf8_lossy(name));
    }

    Json rows = Json::array();
    for (;;) {
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) return std::unexpected(db_error(db));
        Json row = Json::object();
        for (int i = 0; i < n; ++i) row[names[static_cast<std::size_t>(i)]] = column_json(s, i);
        rows.push_back(std::move(row));
    }
    return rows;
}

Result<Json> query_rows(sqlite3* db, std::string_view sql) { return query_rows_bound(db, sql, {}); }

Result<Json> query_rows_with_params(sqlite3* db, std::string_view sql, std::string_view value) {
    return query_rows_bound(db, sql, {value});
}

Result<RowObject> query_one(sqlite3* db, std::string_view sql, std::string_view value) {
    auto rows = query_rows_with_params(db, sql, value);
    if (!rows) return std::unexpected(rows.error());
    if (rows->empty()) return fail(std::string(kNotFound));
    return std::move((*rows)[0]);
}

Result<std::int64_t> count_rows(sqlite3* db, std::string_view table) {
    auto st = prepare(db, "SELECT COUNT(*) FROM " + std::string(table));
    if (!st) return std::unexpected(st.error());
    if (sqlite3_step(st->get()) != SQLITE_ROW) return std::unexpected(db_error(db));
    return static_cast<std::int64_t>(sqlite3_column_int64(st->get(), 0));
}

Result<std::vector<std::string>> query_texts(sqlite3* db, std::string_view sql) {
    auto st = prepare_bound(db, sql, {});
    if (!st) return std::unexpected(st.error());
    sqlite3_stmt* s = st->get();
    std::vector<std::string> out;
    for (;;) {
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) return std::unexpected(db_error(db));
        if (sqlite3_column_type(s, 0) != SQLITE_TEXT) return fail("column 0 of row " + std::to_string(out.size() + 1) + " is not text");
        const std::string_view text = column_text(s, 0);
        if (!is_valid_utf8(text)) return fail("column 0 of row " + std::to_string(out.size() + 1) + " is not valid UTF-8");
        out.emplace_back(text);
    }
    return out;
}

}  // namespace qv
