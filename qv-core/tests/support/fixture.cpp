#include "support/fixture.hpp"

#include <cstdio>
#include <stdexcept>

namespace qv::testing {

Db memory_db(std::string_view sql) {
    sqlite3* raw = nullptr;
    if (sqlite3_open(":memory:", &raw) != SQLITE_OK) throw std::runtime_error("sqlite3_open failed");
    Db db(raw);
    char* err = nullptr;
    if (sqlite3_exec(db.get(), std::string(sql).c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "sqlite3_exec failed";
        sqlite3_free(err);
        throw std::runtime_error("fixture SQL: " + msg);
    }
    return db;
}

Bytes sqlite_image(std::string_view sql) {
    Db db = memory_db(sql);
    sqlite3_int64 size = 0;
    unsigned char* data = sqlite3_serialize(db.get(), "main", &size, 0);
    if (data == nullptr) throw std::runtime_error("sqlite3_serialize failed");
    Bytes out(data, data + size);
    sqlite3_free(data);
    return out;
}

Bytes make_pack(ByteView image, std::uint16_t year, int level) {
    PackHeader h{1, year, "us-" + std::to_string(year), "2026-01-01T00:00:00Z", sha256_hex(image)};
    auto body = zstd_compress(image, level);
    if (!body) throw std::runtime_error(body.error().describe());
    return assemble_pack(pack_header_json(h), *body);
}

std::string run_command(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}

}  // namespace qv::testing
