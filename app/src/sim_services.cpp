#include "qv/app/sim_services.hpp"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <set>

#include "qv/app/api.hpp"
#include "qv/utf8.hpp"

namespace qv::app {
namespace {

bool known_name(std::string_view name) {
    return std::ranges::find(kSimServiceNames, name) != std::end(kSimServiceNames);
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
        std::size_t j = i;
        while (j < text.size() && !(text[j] == ' ' || text[j] == '\t' || text[j] == '\n' || text[j] == '\r')) ++j;
        if (j > i) out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

// An https address with a host, and nothing that could break out of the
// policy text it may end up in.
bool https_address(std::string_view a) {
    constexpr std::string_view kScheme = "https://";
    if (!a.starts_with(kScheme) || a.size() == kScheme.size()) return false;
    if (a[kScheme.size()] == '/' || a[kScheme.size()] == ':') return false;
    return std::ranges::none_of(a, [](char c) { return c == ';' || c == ',' || c == '\'' || c == '"' || static_cast<unsigned char>(c) < 0x21; });
}

}  // namespace

SimServices parse_sim_services(std::string_view text, std::vector<std::string>& problems) {
    SimServices out;
    if (!is_valid_utf8(text)) {
        problems.push_back("QV_SIM_SERVICES is not valid UTF-8: ignored");
        return out;
    }
    const Json given = Json::parse(text, nullptr, false);
    if (given.is_discarded() || !given.is_object()) {
        problems.push_back(std::string("QV_SIM_SERVICES must be a JSON object of service name to address: ") +
                           (given.is_discarded() ? "not valid JSON" : "it is a JSON " + std::string(given.type_name())) +
                           "; ignored");
        return out;
    }
    for (const auto& [name, value] : given.items()) {
        if (!known_name(name)) {
            problems.push_back("QV_SIM_SERVICES names an unknown service \"" + name + "\": ignored");
            continue;
        }
        if (!value.is_string()) {
            problems.push_back("QV_SIM_SERVICES: the " + name + " address must be text: ignored");
            continue;
        }
        const std::string address = value.get<std::string>();
        std::vector<std::string> origins;
        bool ok = true;
        for (auto part : words(address)) {
            if (auto origin = loopback_http_origin(part)) {
                origins.push_back(*origin);
            } else if (!https_address(part)) {
                problems.push_back("QV_SIM_SERVICES: the " + name + " address " + std::string(part) +
                                   " is neither https nor http on this machine: ignored");
                ok = false;
                break;
            }
        }
        if (!ok) continue;
        out.addresses[name] = address;
        for (auto& o : origins) {
            if (std::ranges::find(out.loopback_origins, o) == out.loopback_origins.end()) out.loopback_origins.push_back(o);
        }
    }
    return out;
}

SimServices sim_services() {
    const char* v = std::getenv("QV_SIM_SERVICES");
    if (v == nullptr) return {};
    std::vector<std::string> problems;
    SimServices out = parse_sim_services(v, problems);
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard lock(mutex);
    if (!problems.empty() && reported.insert(v).second) {
        for (const auto& p : problems) std::cerr << "[sim] " << p << std::endl;
    }
    return out;
}

}  // namespace qv::app
