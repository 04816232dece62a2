#pragma once
// Signed updates: the release manifest "latest.json" at the configured
// address, the release archive checked against the build's minisign key
// before anything is installed, and the install folder swapped atomically.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "qv/error.hpp"
#include "qv/pack.hpp"
#include "qv/shell/app.hpp"

namespace qv::app {

inline constexpr const char* kUpdateTarget = "linux-x86_64";

struct UpdaterSettings {
    std::string endpoint;                 // the manifest's address
    std::string pubkey;                   // minisign public key (key line, file, or the file in base64)
    std::string current_version;
    std::filesystem::path install_dir;    // the folder the program runs from
    std::string target = kUpdateTarget;   // the manifest's platform entry
};

// Whether candidate is a later version than current (MAJOR.MINOR.PATCH, an
// optional leading "v", a pre-release below its release).
bool version_newer(std::string_view candidate, std::string_view current);

// Unpacks a .tar.gz release beside install_dir and swaps it in with one
// rename; the old folder is removed afterwards. The release must hold the
// program ("quorvel") at its top.
Result<void> install_release(ByteView archive, const std::filesystem::path& install_dir);

// The update plugin ("updater"): check -> null or {version, body};
// download_and_install with "updater:progress" events.
Result<std::unique_ptr<shell::Plugin>> make_updater_plugin(UpdaterSettings settings);

// The "updater" of a build with no update feed: check answers
// {"configured": false, "message": "no updates configured"}.
inline constexpr const char* kNoUpdatesConfigured = "no updates configured";
std::unique_ptr<shell::Plugin> make_no_updates_plugin();

// The plugin for the running program: settings from the configuration.
Result<std::unique_ptr<shell::Plugin>> make_updater(shell::App& app);

}  // namespace qv::app
