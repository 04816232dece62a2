#pragma once
// The pack store: where installed packs live, and filling the open-pack slot.
// Opening reads, checks and counts a pack without the lock and holds the lock
// only to swap the slot's content, so the previous pack answers until then.
#include <array>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string_view>
#include <utility>

#include "qv/app/state.hpp"
#include "qv/error.hpp"
#include "qv/pack.hpp"
#include "qv/rows.hpp"

namespace qv::app {

inline constexpr std::array<std::uint16_t, 1> known_pack_years = {2026};

inline constexpr std::string_view kNoPackOpen = "No data pack is open";
inline constexpr std::string_view kPackNotDownloaded = "The pack isn't downloaded yet";
inline constexpr std::string_view kNoFreePack = "no free pack bundled";

// A body that throws while holding one of AppState's locks leaves what the
// lock guards in an unknown state: a broken invariant, so the process stops.
[[noreturn]] void lock_poisoned(std::string_view lock, std::string_view what);

template <class Value, class F>
decltype(auto) guarded(std::mutex& mutex, std::string_view lock_name, Value& value, F&& body) {
    std::lock_guard lock(mutex);
    try {
        return std::forward<F>(body)(value);
    } catch (const std::exception& e) {
        lock_poisoned(lock_name, e.what());
    } catch (...) {
        lock_poisoned(lock_name, "unknown exception");
    }
}

// Runs body(std::optional<OpenPack>&) with pack_mutex held.
template <class F>
decltype(auto) with_pack_slot(AppState& state, F&& body) {
    return guarded(state.pack_mutex, "pack_slot", state.pack_slot, std::forward<F>(body));
}

// The common pattern of the data commands: the lock for the whole body, and
// "No data pack is open" when the slot is empty.
template <class F>
Result<Json> with_open_pack(AppState& state, F&& body) {
    return with_pack_slot(state, [&](std::optional<OpenPack>& slot) -> Result<Json> {
        if (!slot) return fail(std::string(kNoPackOpen));
        return body(*slot);
    });
}

// The answer of open_pack and import_pack_file.
struct PackOpened {
    std::int64_t states = 0;
    std::int64_t counties = 0;
    std::int64_t cities = 0;
    std::uint16_t year = 0;

    Json to_json() const;
};

// data_dir/packs/us-<year>.qvpack; nothing is checked or created.
std::filesystem::path pack_file_path(const AppState& state, std::uint16_t year);

// An installed pack's bytes turned into an OpenPack and its counts, without
// touching the slot.
struct LoadedPack {
    OpenPack pack;
    PackOpened counts;
};
Result<LoadedPack> load_installed_pack(ByteView file, std::uint16_t year);

// Puts a loaded pack into the slot; the previous one is closed under the lock.
PackOpened install_in_slot(AppState& state, LoadedPack loaded);

Result<PackOpened> open_pack_year(AppState& state, std::uint16_t year);
Result<void> open_free_pack(AppState& state);

// The free pack's meta year: an unsigned 16-bit decimal with an optional
// leading '+'; anything else gives 2026.
std::uint16_t parse_free_pack_year(sqlite3* db);

}  // namespace qv::app
