#pragma once
// The application state every command receives: where the data lives, the
// one open pack, and the last exported master plan.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>

#include "qv/scope.hpp"
#include "qv/sqlite.hpp"

namespace qv::app {

struct OpenPack {
    Db conn;  // in-memory, read-only
    std::uint16_t year = 0;
    PackScope scope;
    bool free = false;
};

struct AppState {
    std::filesystem::path data_dir;
    std::optional<std::filesystem::path> free_pack_path;

    std::mutex pack_mutex;
    std::optional<OpenPack> pack_slot;  // guarded by pack_mutex

    std::mutex plan_mutex;
    std::optional<std::filesystem::path> last_plan_path;  // guarded by plan_mutex
};

}  // namespace qv::app
