// Pack library commands: library_status, open_pack, import_pack_file.
#include <system_error>

#include "qv/app/api.hpp"
#include "qv/app/commands.hpp"
#include "qv/app/pack_store.hpp"
#include "qv/app/sim_services.hpp"
#include "qv/file.hpp"

namespace fs = std::filesystem;

namespace qv::app {

Json library_status(AppState& state) {
    struct Seen {
        bool open = false;
        std::uint16_t year = 0;
        bool free = false;
        PackScope scope;
    };
    const Seen seen = with_pack_slot(state, [](const std::optional<OpenPack>& slot) {
        return slot ? Seen{true, slot->year, slot->free, slot->scope} : Seen{};
    });

    Json scope = Json::array();
    if (seen.open) {
        if (seen.scope.all) {
            scope = "all";
        } else {
            for (const auto& code : seen.scope.codes) scope.push_back(code);
        }
    }
    Json packs = Json::array();
    for (std::uint16_t year : known_pack_years) {
        std::error_code ec;
        const bool installed = fs::exists(pack_file_path(state, year), ec) && !ec;
        packs.push_back({{"installed", installed}, {"pack_id", "us-" + std::to_string(year)}, {"year", year}});
    }
    return Json{{"active_year", seen.open && !seen.free ? Json(seen.year) : Json(nullptr)},
                {"free", seen.open && seen.free},
                {"packs", std::move(packs)},
                {"scope", std::move(scope)},
                {"server", api_base_url()},
                {"sim_services", sim_services().addresses}};
}

Result<Json> open_pack(AppState& state, std::uint16_t year) {
    auto opened = open_pack_year(state, year);
    if (!opened) return std::unexpected(opened.error());
    return opened->to_json();
}

// The whole file is checked (header, body, checksum, database, counts) before
// anything on disk or in the slot changes; a damaged file replaces nothing.
Result<Json> import_pack_file(AppState& state, const std::string& pack_path) {
    auto file = read_file(pack_path);
    if (!file) return std::unexpected(file.error());
    auto head = read_pack_header(*file);
    if (!head) return std::unexpected(head.error());
    const std::uint16_t year = head->header.year;
    auto loaded = load_installed_pack(*file, year);
    if (!loaded) return std::unexpected(loaded.error());

    const fs::path target = pack_file_path(state, year);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) return fail(ec.message());
    // An install cut short (the program killed mid-write) leaves its
    // temporary file behind: a pack's size each time.
    remove_abandoned_temp_files(target);
    if (auto written = write_file_atomic(target, *file); !written) return std::unexpected(written.error());
    return install_in_slot(state, std::move(*loaded)).to_json();
}

}  // namespace qv::app
