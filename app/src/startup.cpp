#include "qv/app/startup.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <ranges>
#include <system_error>

#include "qv/app/pack_store.hpp"

namespace fs = std::filesystem;

namespace qv::app {
namespace {

bool file_exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec) && !ec;
}

}  // namespace

Result<fs::path> default_data_dir() {
    // XDG: a relative XDG_DATA_HOME is invalid and ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return fs::path(xdg) / kAppIdentifier;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw != nullptr ? pw->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/') {
        return fail("cannot resolve the application-data folder", "neither XDG_DATA_HOME nor HOME is set");
    }
    return fs::path(home) / ".local" / "share" / kAppIdentifier;
}

Result<fs::path> resource_dir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fail("cannot resolve the resource folder", ec.message());
    return exe.parent_path() / "resources";
}

std::optional<fs::path> default_free_pack() {
    auto dir = resource_dir();
    if (!dir) return std::nullopt;
    fs::path p = *dir / kFreePackResource;
    if (!file_exists(p)) return std::nullopt;
    return p;
}

Result<std::unique_ptr<AppState>> make_app_state(const fs::path& data_dir,
                                                 const std::optional<fs::path>& free_pack) {
    std::error_code ec;
    fs::create_directories(data_dir, ec);
    if (ec) return fail(ec.message());
    auto state = std::make_unique<AppState>();
    state->data_dir = data_dir;
    if (free_pack && file_exists(*free_pack)) state->free_pack_path = free_pack;
    return state;
}

void open_startup_pack(AppState& state) {
    for (std::uint16_t year : known_pack_years | std::views::reverse) {
        if (!file_exists(pack_file_path(state, year))) continue;
        if (open_pack_year(state, year)) break;
    }
    const bool empty = with_pack_slot(state, [](const std::optional<OpenPack>& slot) { return !slot; });
    if (!empty) return;
    if (auto opened = open_free_pack(state); !opened) {
        std::cerr << "free pack unavailable: " << opened.error().describe() << std::endl;
    }
}

}  // namespace qv::app
