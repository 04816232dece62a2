#pragma once
// The window's permission set: which plugin commands the page may run, and
// the scopes of the opener's commands.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qv/error.hpp"

namespace qv::shell {

// A plugin command on the IPC channel: "plugin:<plugin>|<command>".
struct PluginCommand {
    std::string plugin;
    std::string command;
};

// Splits "plugin:<plugin>|<command>"; nothing for a name of another form.
std::optional<PluginCommand> parse_plugin_command(std::string_view name);

class PermissionSet {
public:
    // The set of this build for its one window.
    static const PermissionSet& compiled();

    PermissionSet(std::string window, std::vector<std::string> entries, std::vector<std::string> url_patterns,
                  std::vector<std::string> path_patterns);

    bool admits(std::string_view window, const PluginCommand& cmd) const;
    const std::vector<std::string>& entries() const { return entries_; }  // "plugin|command", sorted

    // open_url: the address matches one of the patterns ("*" matches any rest).
    Result<void> check_url(std::string_view url) const;
    // open_path: the path lies under a pattern's folder ("$APPDATA/…/**"),
    // lexically and after symbolic links are followed.
    Result<void> check_path(const std::filesystem::path& path, const std::filesystem::path& app_data_dir) const;

private:
    std::string window_;
    std::vector<std::string> entries_;
    std::vector<std::string> url_patterns_;
    std::vector<std::string> path_patterns_;
};

// Whatever the page may open, the system's default handler never gets a
// program, a script or a launcher (.desktop): refused by name, by content
// type, by an execute bit or by a "#!" or ELF start. Folders pass.
Result<void> check_not_launchable(const std::filesystem::path& path);

// The shell's refusal of a command the set does not hold.
std::string not_allowed_message(std::string_view name, std::string_view window);

// "*" matches any run of characters, everything else itself.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace qv::shell
