#pragma once
// The pack file copied into an in-memory database, as the program holds an open pack.
#include <sqlite3.h>

#include <iostream>
#include <optional>
#include <string>

#include "qv/sqlite.hpp"

inline std::optional<qv::Db> pack_in_memory(const std::string& pack) {
    sqlite3* file = nullptr;
    sqlite3* mem = nullptr;
    if (sqlite3_open_v2(pack.c_str(), &file, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_open(":memory:", &mem) != SQLITE_OK) {
        std::cerr << "cannot open " << pack << "\n";
        sqlite3_close(file);
        sqlite3_close(mem);
        return std::nullopt;
    }
    sqlite3_backup* copy = sqlite3_backup_init(mem, "main", file, "main");
    sqlite3_backup_step(copy, -1);
    sqlite3_backup_finish(copy);
    sqlite3_close(file);
    return qv::Db(mem);
}
