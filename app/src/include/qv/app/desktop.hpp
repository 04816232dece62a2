#pragma once
// The program with its window: process start (run_app), the setup hook
// (setup_app) and the window fit, on the desktop shell of app/shell.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qv/error.hpp"
#include "qv/shell/app.hpp"
#include "qv/shell/asset_table.hpp"
#include "qv/shell/plugins.hpp"

namespace qv::app {

inline constexpr std::size_t kContextStackSize = std::size_t{8} << 20;  // 8 MiB

// The generated application context: the compiled-in configuration, the
// permission set and the embedded interface. Throws when the pieces do not
// fit together (the window's page missing from the assets).
shell::Context build_context(const shell::AssetTable& assets);

// Runs build on a new thread with an 8 MiB stack and waits for it. A thread
// that cannot start stops the program with "unable to create thread with 8MiB
// stack" and the reason; a build that throws writes one line and exits 101.
shell::Context build_context_on_big_stack(const std::function<shell::Context()>& build);

// The window fit for a monitor of W x H physical pixels at scale s: 94 % of
// the logical width within [1100, 1380], 90 % of the height within [700, 880];
// resize (and centre) only when either is below its largest value.
struct WindowFit {
    double width = 0;
    double height = 0;
    bool resize = false;
};
WindowFit fit_window(unsigned width, unsigned height, double scale);

// Whether the configuration's updater section carries a usable public key:
// "pubkey" a string that is not blank.
bool updater_key_usable(const Json& plugins);

using UpdaterFactory = std::function<Result<std::unique_ptr<shell::Plugin>>(shell::App&)>;
using DeepLinkForwarder = std::function<void(shell::App&, const Json& payload)>;

struct SetupOptions {
    std::optional<std::filesystem::path> data_dir;   // else $XDG_DATA_HOME/com.quorvel.desktop
    std::optional<std::filesystem::path> free_pack;  // else resources/free-2026.sqlite beside the program
    UpdaterFactory make_updater;                     // the update plugin, when the build has one
    DeepLinkForwarder forward_deep_links;            // the "deep-link://new-url" listener
};

// A second start of the program, in the running instance: the deep-link
// plugin's command-line handling, the main window focused, and the first
// argument beginning with "quorvel://" emitted as "deep-link".
void on_second_instance(shell::App& app, const std::vector<std::string>& args, const std::string& cwd);

// The "deep-link://new-url" listener: each address of the list emitted as
// "deep-link"; a payload that is not a list of absolute addresses emits nothing.
void forward_deep_links(shell::App& app, const Json& payload);

// The setup hook: update plugin, data folder, application state with the
// newest installed pack or the free pack, the state registered, the window
// fitted, deep links forwarded. An error stops the program.
Result<void> setup_app(shell::App& app, const SetupOptions& options = {});

// The plugins in their order of registration (the single-instance plugin
// comes first once it exists): app and event (the shell's own), deep link,
// opener, dialog, process.
void register_plugins(shell::App& app, std::shared_ptr<shell::DialogBackend> dialogs);

// The process entry of the windowed program; answers the exit status.
int run_app();

// quorvel --serve PORT [--data-dir DIR] [--free-pack FILE]: the assets and
// the command table over HTTP on 127.0.0.1 for development and browser tests.
int run_serve(int argc, char** argv);

}  // namespace qv::app
