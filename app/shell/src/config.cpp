/*
 * Holds the application's built-in settings and the helpers that extend and print a content
 * security policy. The settings are built on the first call and then shared by reference. The
 * policy helpers leave them alone: csp_extend() works on its own copy and returns it, and
 * csp_text() turns the result into header text.
 */
#include "qv/shell/config.hpp"

#include "build_settings.hpp"

namespace qv::shell {

// The pointer leads into the windows list, so it must not outlive the Config or a change to that
// list. Null means no such label.
const WindowConfig* Config::window(std::string_view label) const {
    for (const auto& w : windows) {
        if (w.label == label) return &w;
    }
    return nullptr;
}

const Config& compiled_config() {
    // A function-local static is initialised once, even with several threads calling.
    static const Config config = [] {
        Config c;
        c.identifier = "com.quorvel.desktop";
        c.product_name = "Quorvel";
        c.version = "0.1.8";
        c.package_name = "quorvel-desktop";
        c.windows = {{"main", "index.html", "Quorvel", 1380, 880, 1100, 700}};
        c.csp = {
            {"default-src", {"'self'"}},
            {"img-src", {"'self'", "data:", "blob:", "https:"}},
            {"media-src", {"'self'", "blob:", "data:"}},
            {"style-src", {"'self'", "'unsafe-inline'"}},
            {"font-src", {"'self'", "data:"}},
            {"connect-src", {"'self'", "ipc:", "blob:", "data:", "https:"}},
            {"script-src", {"'self'", "'wasm-unsafe-eval'"}},
            {"worker-src", {"'self'", "blob:"}},
        };
        c.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico"};
        c.plugins = Json::object();
        c.plugins["deep-link"] = {{"desktop", {{"schemes", Json::array({"quorvel"})}}}};
        c.plugins["updater"] = {{"endpoints", Json::array({std::string(build::kUpdateEndpoint)})},
                                {"pubkey", std::string(build::kUpdatePubkey)},
                                {"windows", {{"installMode", "passive"}}}};
        return c;
    }();
    return config;
}

std::string csp_text(const std::vector<CspDirective>& policy) {
    std::string out;
    for (const auto& d : policy) {
        // Gives text such as "default-src 'self'; img-src 'self' data:", with no separator at the
        // end.
        if (!out.empty()) out += "; ";
        out += d.name;
        for (const auto& s : d.sources) out += " " + s;
    }
    return out;
}

std::vector<CspDirective> csp_extend(std::vector<CspDirective> policy, std::string_view directive,
                                     const std::vector<std::string>& sources) {
    for (auto& d : policy) {
        if (d.name == directive) {
            d.sources.insert(d.sources.end(), sources.begin(), sources.end());
            return policy;
        }
    }
    // A directive that is missing is created with just the given sources. Browsers then stop
    // falling back to default-src for it, so 'self' must be passed in if it is still wanted.
    policy.push_back({std::string(directive), sources});
    return policy;
}

}  // namespace qv::shell
