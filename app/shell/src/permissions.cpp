/*
 * Decides what a page may do: which plugin commands it may call, which addresses and paths it may
 * open, and which files count as programs. A command name is split into plugin and command and
 * looked up in a fixed list for one window. Addresses and paths are compared with patterns, and a
 * case that fits none is refused. The launchable check is separate from the path patterns and
 * looks at the file itself: kind, name, first bytes and mode. Refusals come back as error results,
 * not exceptions.
 */
#include "qv/shell/permissions.hpp"

#include <gio/gio.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <system_error>

namespace qv::shell {

// "plugin:event|listen" gives "event" and "listen". The split is at the first bar, so a further
// bar stays in the command part.
std::optional<PluginCommand> parse_plugin_command(std::string_view name) {
    constexpr std::string_view kPrefix = "plugin:";
    if (!name.starts_with(kPrefix)) return std::nullopt;
    name.remove_prefix(kPrefix.size());
    auto bar = name.find('|');
    // Refuses a missing bar and an empty name on either side of it.
    if (bar == std::string_view::npos || bar == 0 || bar + 1 == name.size()) return std::nullopt;
    return PluginCommand{std::string(name.substr(0, bar)), std::string(name.substr(bar + 1))};
}

namespace {

// Writes the entries as "plugin|command", the form that admits() builds for its lookup; the two
// must stay alike.
std::vector<std::string> entries_of(std::initializer_list<std::pair<std::string_view, std::vector<std::string_view>>> groups) {
    std::vector<std::string> out;
    for (const auto& [plugin, commands] : groups) {
        for (auto c : commands) out.push_back(std::string(plugin) + "|" + std::string(c));
    }
    return out;
}

}  // namespace

const PermissionSet& PermissionSet::compiled() {
    // Window and webview commands only in their query form: nothing that
    // moves, resizes, shows, hides, closes, drags or toggles a window, and no
    // developer tools.
    static const PermissionSet set(
        "main",
        entries_of({
            {"app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
                     "supports_multiple_windows", "version", "shell_version"}},
            {"event", {"emit", "emit_to", "listen", "unlisten"}},
            {"window", {"activity_name", "available_monitors", "current_monitor", "cursor_position",
                        "get_all_windows", "inner_position", "inner_size", "is_always_on_top", "is_closable",
                        "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
                        "is_minimizable", "is_minimized", "is_resizable", "is_visible", "monitor_from_point",
                        "outer_position", "outer_size", "primary_monitor", "scale_factor", "scene_identifier",
                        "theme", "title"}},
            {"webview", {"get_all_webviews", "webview_position", "webview_size"}},
            {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                      "resolve_directory"}},
            {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
            {"resources", {"close"}},
            {"menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
                      "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
                      "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
                      "set_checked", "set_enabled", "set_icon", "set_text", "text"}},
            {"tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
                      "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
                      "set_title", "set_tooltip", "set_visible"}},
            {"dialog", {"message", "open", "save"}},
            {"opener", {"open_url", "open_path", "reveal_item_in_dir"}},
            {"process", {"restart"}},
            {"updater", {"check", "download", "install", "download_and_install"}},
            {"deep-link", {"get_current"}},
        }),
        {"mailto:*", "tel:*", "http://*", "https://*"}, {"$APPDATA/guides/**"});
    return set;
}

// The entries may come in any order and with duplicates.
PermissionSet::PermissionSet(std::string window, std::vector<std::string> entries, std::vector<std::string> url_patterns,
                             std::vector<std::string> path_patterns)
    : window_(std::move(window)),
      entries_(std::move(entries)),
      url_patterns_(std::move(url_patterns)),
      path_patterns_(std::move(path_patterns)) {
    // admits() uses a binary search, which needs sorted entries. std::unique removes just
    // neighbouring duplicates, so sorting must come first.
    std::sort(entries_.begin(), entries_.end());
    entries_.erase(std::unique(entries_.begin(), entries_.end()), entries_.end());
}

// The window label must be equal and the entry must match in full; there are no wildcards for
// commands.
bool PermissionSet::admits(std::string_view window, const PluginCommand& cmd) const {
    if (window != window_) return false;
    return std::binary_search(entries_.begin(), entries_.end(), cmd.plugin + "|" + cmd.command);
}

// The pattern must cover the whole text, and "*" stands for any run of characters, slashes and
// nothing included. For "a*c" on "abcc" the star first takes nothing, then "b", then "bc", after
// which the last "c" fits.
bool glob_match(std::string_view pattern, std::string_view text) {
    // Iterative wildcard match with one backtrack point.
    std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // Remembers the star and where its run begins. A later star replaces an earlier one,
            // whose shortest match can be kept.
            star = p++;
            mark = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            // A mismatch goes back to the last star, lets it take one more character and tries the
            // rest of the pattern from there.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The text is used up; whatever is left of the pattern besides stars means no match.
    return p == pattern.size();
}

// Patterns are written in lower case, so the scheme is lowered before matching and the rest is
// kept: "TEL:12" becomes "tel:12" and fits "tel:*". The refusal shows the address as it was given.
Result<void> PermissionSet::check_url(std::string_view url) const {
    auto refuse = [&] { return fail("not allowed to open the address " + std::string(url)); };
    for (unsigned char c : url) {
        // Spaces and control characters are refused anywhere in the address, not just at its ends.
        if (c <= 0x20 || c == 0x7f) return refuse();
    }
    auto colon = url.find(':');
    // A scheme is required and must begin with a letter, so a relative address is refused.
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) return refuse();
    std::string normal(url);
    for (std::size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(normal[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return refuse();
        normal[i] = static_cast<char>(std::tolower(c));
    }
    for (const auto& pattern : url_patterns_) {
        if (glob_match(pattern, normal)) return {};
    }
    return refuse();
}

namespace {

// Compares whole components, not text: "/data/guides2/a" is not under "/data/guides", although the
// strings begin alike. The base itself does not count as being under it.
bool under(const std::filesystem::path& base, const std::filesystem::path& p) {
    auto b = base.begin(), be = base.end();
    auto i = p.begin(), ie = p.end();
    for (; b != be; ++b, ++i) {
        if (b->empty()) continue;  // a trailing separator
        if (i == ie || *i != *b) return false;
    }
    for (; i != ie; ++i) {
        if (!i->empty()) return true;  // at least one component below the base
    }
    return false;
}

}  // namespace

// The path is judged twice, as written and with links resolved. The first alone would admit a link
// inside the folder that leads out of it; the second alone would admit an outside name that links
// in.
Result<void> PermissionSet::check_path(const std::filesystem::path& path, const std::filesystem::path& app_data_dir) const {
    auto refuse = [&] { return fail("not allowed to open the path " + path.string()); };
    if (!path.is_absolute() || app_data_dir.empty()) return refuse();
    const auto normal = path.lexically_normal();
    std::error_code ec;
    // Resolves the part that exists and normalises the rest, so a file that is not there yet can
    // still be judged.
    const auto real = std::filesystem::weakly_canonical(path, ec);
    if (ec) return refuse();
    constexpr std::string_view kAppData = "$APPDATA/";
    for (const auto& pattern : path_patterns_) {
        std::string_view pat = pattern;
        // Patterns of another form are skipped and grant nothing.
        if (!pat.starts_with(kAppData) || !pat.ends_with("/**")) continue;
        auto sub = pat.substr(kAppData.size(), pat.size() - kAppData.size() - 3);
        auto base = (app_data_dir / std::string(sub)).lexically_normal();
        // The base is resolved as well, since the data directory may itself lie behind a link and
        // the resolved path would then not match the written base.
        auto real_base = std::filesystem::weakly_canonical(base, ec);
        if (ec) continue;
        if (under(base, normal) && under(real_base, real)) return {};
    }
    return refuse();
}

namespace {

// The result keeps its dot: "Setup.EXE" gives ".exe". Without an extension it is empty.
std::string lower_extension(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

bool launchable_name(const std::filesystem::path& p) {
    static constexpr std::array<std::string_view, 22> kNames = {
        ".desktop", ".sh",  ".bash", ".zsh", ".csh", ".ksh",  ".fish",    ".command", ".run", ".bin",      ".appimage",
        ".py",      ".pl",  ".rb",   ".php", ".jar", ".exe",  ".msi",     ".bat",     ".cmd", ".com",      ".so"};
    const std::string ext = lower_extension(p);
    return std::find(kNames.begin(), kNames.end(), ext) != kNames.end();
}

// GLib guesses from the name and the first bytes together. The subtype test also catches types
// derived from those listed.
bool launchable_type(const std::filesystem::path& p, const std::string& head) {
    static constexpr std::array<const char*, 6> kTypes = {
        "application/x-desktop",  "application/x-executable", "application/x-sharedlib",
        "application/x-shellscript", "application/x-ms-dos-executable", "application/x-java-archive"};
    gboolean uncertain = FALSE;
    // The returned string belongs to the caller and is freed once the comparisons are done.
    gchar* type = g_content_type_guess(p.filename().c_str(), reinterpret_cast<const guchar*>(head.data()),
                                       head.size(), &uncertain);
    bool found = false;
    for (const char* t : kTypes) found = found || g_content_type_is_a(type, t);
    g_free(type);
    return found;
}

}  // namespace

// Tests run from cheap to costly, and the first hit refuses. File kind comes before content,
// because opening a pipe for reading could block.
Result<void> check_not_launchable(const std::filesystem::path& path) {
    auto refuse = [&] {
        return fail("not allowed to open the path " + path.string() + ": programs, scripts and launchers are not opened");
    };
    struct stat st {};
    // stat follows links, so the kind and mode tested below are those of the target.
    if (::stat(path.c_str(), &st) != 0) {
        // Nothing there to run; the launcher reports the missing file. A
        // dangling link's name still counts.
        return launchable_name(path) ? refuse() : Result<void>{};
    }
    if (S_ISDIR(st.st_mode)) return {};
    // Devices, pipes and sockets are refused; from here on it is a regular file.
    if (!S_ISREG(st.st_mode)) return refuse();
    std::error_code ec;
    // If "notes" links to "run.sh", its own name passes but the target's name refuses it. When the
    // real path cannot be found, the given name alone is judged.
    const auto real = std::filesystem::canonical(path, ec);
    // A link is judged by its target's name as well; the same name needs no second look.
    const bool other_name = !ec && real.filename() != path.filename();
    if (launchable_name(path) || (other_name && launchable_name(real))) return refuse();
    std::string head(4096, '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A short file ends the read early; trimming to the count keeps the zero padding out of the
    // tests and the type guess.
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    // The literal is in two parts because "E" is a hexadecimal digit and would otherwise become
    // part of the \x escape.
    if (head.starts_with("#!") || head.starts_with("\x7f" "ELF")) return refuse();
    // A launcher by its content, whatever its name (comments may come first).
    if (head.starts_with("[Desktop Entry]") || head.find("\n[Desktop Entry]") != std::string::npos) return refuse();
    // Some file systems (NTFS, for one) mark every file executable: a PDF
    // there is still only a document.
    if ((st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 && !head.starts_with("%PDF-")) return refuse();
    // The type guess comes last and uses the target's name as well when it differs, with the same
    // first bytes.
    if (launchable_type(path, head) || (other_name && launchable_type(real, head))) return refuse();
    return {};
}

// The name is printed as passed in, followed by the window label in quotes.
std::string not_allowed_message(std::string_view name, std::string_view window) {
    return std::string(name) + " not allowed in the window \"" + std::string(window) + "\"";
}

}  // namespace qv::shell
