#pragma once
// What the window lets the page do with its own location, and where a
// download from the page lands.
#include <filesystem>
#include <string_view>

namespace qv::shell {

// The page may move only within qv://localhost (and to about:blank).
bool navigation_allowed(std::string_view uri);

// A free file name in dir for a download the page suggested: the last path
// component only, never hidden or empty, " (1)", " (2)"… added before the
// extension when the name is taken.
std::filesystem::path download_destination(const std::filesystem::path& dir, std::string_view suggested);

}  // namespace qv::shell
