/*
 * Decides which addresses the window may load and picks an unused file path for a download.
 * Neither function changes anything on disk.
 */
#include "qv/shell/navigation.hpp"

#include <string>
#include <system_error>

namespace qv::shell {

bool navigation_allowed(std::string_view uri) {
    constexpr std::string_view kOrigin = "qv://localhost";
    if (uri == "about:blank") return true;
    if (!uri.starts_with(kOrigin)) return false;
    if (uri.size() == kOrigin.size()) return true;
    const char next = uri[kOrigin.size()];
    return next == '/' || next == '?' || next == '#';
}

std::filesystem::path download_destination(const std::filesystem::path& dir, std::string_view suggested) {
    std::string name(suggested);
    // Both kinds of slash count, so "../x/a.txt" is reduced to "a.txt" and the file stays in the
    // given directory.
    if (auto slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
    std::string clean;
    for (char c : name) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) clean.push_back(c);
    }
    while (!clean.empty() && (clean.front() == '.' || clean.front() == ' ')) clean.erase(0, 1);
    if (clean.empty()) clean = "download";

    std::string stem = clean, ext;
    // The last dot splits the name, so a second "a.tar.gz" becomes "a.tar (1).gz".
    if (auto dot = clean.rfind('.'); dot != std::string::npos && dot > 0) {
        stem = clean.substr(0, dot);
        ext = clean.substr(dot);
    }
    std::error_code ec;
    auto candidate = dir / clean;
    // A dangling link does not count as existing, so links are tested separately; writing to one
    // would create its target.
    for (int i = 1; std::filesystem::exists(candidate, ec) || std::filesystem::is_symlink(candidate, ec); ++i) {
        candidate = dir / (stem + " (" + std::to_string(i) + ")" + ext);
    }
    return candidate;
}

}  // namespace qv::shell
