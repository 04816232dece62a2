#pragma once
// What the start of the program does before any command runs: the data
// folder, the free pack's path, and opening the newest pack.
#include <filesystem>
#include <memory>
#include <optional>

#include "qv/app/state.hpp"
#include "qv/error.hpp"

namespace qv::app {

inline constexpr const char* kAppIdentifier = "com.quorvel.desktop";
inline constexpr const char* kFreePackResource = "free-2026.sqlite";

// $XDG_DATA_HOME/com.quorvel.desktop, with the XDG default ~/.local/share.
Result<std::filesystem::path> default_data_dir();

// The folder "resources" beside the running executable.
Result<std::filesystem::path> resource_dir();

// The free pack in the resource folder, when it exists.
std::optional<std::filesystem::path> default_free_pack();

// Creates the data folder (with its parents) and builds the state with an
// empty slot. free_pack is kept only when the file exists.
Result<std::unique_ptr<AppState>> make_app_state(const std::filesystem::path& data_dir,
                                                 const std::optional<std::filesystem::path>& free_pack);

// The newest installed pack of the known years (a damaged one is passed over
// silently), else the free pack; a failure of that is printed to standard
// error as "free pack unavailable: " and the error with its causes.
void open_startup_pack(AppState& state);

}  // namespace qv::app
