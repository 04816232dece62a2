#include "qv/scope.hpp"

#include "qv/utf8.hpp"

namespace qv {

PackScope parse_pack_scope(std::string_view text) {
    if (text == "all") return PackScope::every();
    std::set<std::string> codes;
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t comma = text.find(',', from);
        if (comma == std::string_view::npos) comma = text.size();
        if (comma > from) codes.emplace(text.substr(from, comma - from));
        from = comma + 1;
    }
    return PackScope::of(std::move(codes));
}

PackScope read_pack_scope(sqlite3* db) {
    auto st = prepare(db, "SELECT value FROM meta WHERE key = 'scope'");
    if (!st) return PackScope::every();
    sqlite3_stmt* s = st->get();
    if (sqlite3_step(s) != SQLITE_ROW || sqlite3_column_type(s, 0) != SQLITE_TEXT) {
        return PackScope::every();
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    const std::string_view value(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    if (!is_valid_utf8(value)) return PackScope::every();
    return parse_pack_scope(value);
}

}  // namespace qv
