#pragma once
// Addresses a guide prints: a county's outside links, the readable page of a
// local rule's source, and the abbreviations its rule texts use.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qv/rows.hpp"

namespace qv::guides {

// Base addresses of the outside services (scheme and host, no trailing slash).
struct LinkSettings {
    std::string wikipedia = "https://en.wikipedia.org";
    std::string zillow = "https://www.zillow.com";
    std::string landwatch = "https://www.landwatch.com";
    std::string hipcamp = "https://www.hipcamp.com";
    std::string harvesthosts = "https://www.harvesthosts.com";
    std::string boondockers = "https://www.boondockerswelcome.com";
    // Local-code publishers: recognised hosts and printed bases.
    std::string municode_api = "api.municode.com";
    std::string municode_library = "https://library.municode.com";
    std::string south_dakota = "sdlegislature.gov";
    std::string alabama = "admincode.legislature.state.al.us";
};
const LinkSettings& default_link_settings();

struct CountyLinkInput {
    std::string_view fips;
    std::string_view name;
    std::string_view full_name;
    std::optional<double> lat;
    std::optional<double> lng;
    std::string_view state_abbr;
    std::string_view state_name;
};

struct OutsideLink {
    std::string_view id;
    std::string_view label;
    std::string url;
};

// The links of the calling thread's edition, in service order.
std::vector<OutsideLink> county_links(const CountyLinkInput& county,
                                      const LinkSettings& settings = default_link_settings());
Json link_objects(const std::vector<OutsideLink>& links);

std::string encode_wiki_title(std::string_view text);
std::string slugify(std::string_view text);
std::string coord_text(double value);

// The address a guide prints for a rule's source: a readable page, or empty
// (a data export, or no http/https address at all).
std::string code_source_links(std::string_view source, std::optional<std::string_view> county_code,
                              std::string_view state_abbr, std::optional<std::string_view> county_name,
                              const LinkSettings& settings = default_link_settings());

// A pack-given address made safe to print as a link: trimmed, characters a
// URL cannot hold percent-encoded, and empty unless it is http or https.
std::string safe_link(std::string_view url);

// The glossary entries {meaning, term} whose terms occur as words in the
// summaries and citations of the rows (jurisdiction -> rows).
template <class Groups>
Json state_glossary(const Groups& groups, std::string_view state_name);
Json state_glossary_of_text(const std::string& search_text, std::string_view state_name);

template <class Groups>
Json state_glossary(const Groups& groups, std::string_view state_name) {
    std::string text;
    for (const auto& [jurisdiction, rows] : groups) {
        for (const Json& row : rows) {
            for (const char* key : {"summary", "citation"}) {
                auto it = row.find(key);
                if (it != row.end() && it->is_string()) {
                    text += ' ';
                    text += it->template get_ref<const std::string&>();
                    text += ' ';
                }
            }
        }
    }
    return state_glossary_of_text(text, state_name);
}

}  // namespace qv::guides
