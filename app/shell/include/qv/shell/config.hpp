#pragma once
// The application configuration compiled into the program: identity, the one
// window, the content security policy and the plugins' sections. Nothing of
// it is read from a file or the environment at run time.
#include <string>
#include <string_view>
#include <vector>

#include "qv/rows.hpp"

namespace qv::shell {

struct WindowConfig {
    std::string label;
    std::string url;
    std::string title;
    int width = 0;
    int height = 0;
    int min_width = 0;
    int min_height = 0;
};

struct CspDirective {
    std::string name;
    std::vector<std::string> sources;
};

struct Config {
    std::string identifier;
    std::string product_name;
    std::string version;
    std::string package_name;
    std::vector<WindowConfig> windows;
    std::vector<CspDirective> csp;
    std::vector<std::string> icons;
    Json plugins;  // one object per plugin name ("deep-link", "updater")

    const WindowConfig* window(std::string_view label) const;
};

// The configuration of this build (the update feed's address and key are
// build settings).
const Config& compiled_config();

// "default-src 'self'; img-src …": directives in order, joined by "; ".
std::string csp_text(const std::vector<CspDirective>& policy);

// The policy with sources added to named directives (a directive that is not
// in the policy is appended).
std::vector<CspDirective> csp_extend(std::vector<CspDirective> policy, std::string_view directive,
                                     const std::vector<std::string>& sources);

}  // namespace qv::shell
