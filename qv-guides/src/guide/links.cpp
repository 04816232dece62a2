/*
 * Builds outward web addresses for a county and explains the abbreviations found in a text. County
 * data goes through place-name selection and then slug, title or query encoding, and each finished
 * address passes through safe_link, which returns an empty string unless the address is http or
 * https. Source addresses are first rewritten from data endpoints to pages a person can read, then
 * take the same last step. The glossary part scans text for known terms as whole words and fills
 * the state name into their meanings. Apart from the fixed tables and default settings there is no
 * shared state, but county_links also depends on the current edition.
 */
#include "qv/guides/guide/links.hpp"

#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <set>

#include "qv/guides/edition.hpp"
#include "qv/guides/geo/svg.hpp"
#include "qv/utf8.hpp"

namespace qv::guides {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Takes an unsigned byte so that the shift gives an index from 0 to 15. With a signed char, bytes
// of 0x80 and above would index outside kHex. The apostrophe, 0x27, becomes "%27".
void percent(std::string& out, unsigned char b) {
    out += '%';
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
}

bool is_unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Characters no URL may hold as they are.
bool needs_escape(unsigned char c) {
    // The test for 0x7F and above catches every byte of a multi-byte UTF-8 character, so "é"
    // leaves as "%C3%A9" when the callers escape byte by byte.
    return c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
           c == '{' || c == '|' || c == '}';
}

// A path segment: unreserved, sub-delims, ":" and "@" stay.
std::string encode_segment(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        if (is_unreserved(c) || std::string_view("!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else {
            percent(out, c);
        }
    }
    return out;
}

// A query value in which blanks were written as "+".
std::string encode_query(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        // A real "+" in the input falls to the last branch and becomes "%2B", so it can't be
        // confused with a blank. "St. Mary's County, Maryland" gives
        // "St.+Mary%27s+County,+Maryland".
        if (c == ' ') {
            out += '+';
        } else if (is_unreserved(c) || c == ',') {
            out += static_cast<char>(c);
        } else {
            percent(out, c);
        }
    }
    return out;
}

// Changes ASCII letters alone and leaves other bytes as they are, so the length stays the same and
// UTF-8 sequences are not broken. ends_with_ci relies on this when it cuts by byte count.
std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool ends_with_ci(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && ascii_lower(s.substr(s.size() - suffix.size())) == ascii_lower(suffix);
}

// Counts code points, not bytes.
std::size_t char_count(std::string_view s) { return decode_utf8(s).size(); }

// Places whose name is fixed by their code, whatever the record's own name says. An empty view
// means the code is not in the list, and place_name goes on to its other rules.
std::string_view fixed_place(std::string_view fips) {
    if (fips == "11001") return "Washington";
    if (fips == "24510") return "Baltimore";
    if (fips == "29510") return "St. Louis";
    if (fips == "32510") return "Carson City";
    return {};
}

// The part after the two-letter state prefix read as an unsigned 32-bit number.
bool is_independent_city_code(std::string_view fips) {
    if (fips.size() < 3) return false;
    std::string_view rest = fips.substr(2);
    // std::from_chars does not accept a leading plus sign, so one is dropped first; a lone "+"
    // then leaves nothing and is refused.
    if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
    if (rest.empty()) return false;
    std::uint32_t n = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
    // The whole remainder must be digits that fit in 32 bits: trailing characters leave end short,
    // and overflow sets ec. "51760" gives 760 and passes, while "51095" gives 95 and does not.
    return ec == std::errc{} && end == rest.data() + rest.size() && n >= 500;
}

// Tries the rules from most to least specific: a fixed name, a Virginia independent city, an
// ending to drop, a prefix to drop. If none applies the display name is returned whole, so "Knox
// County" keeps its last word.
std::string place_name(const CountyLinkInput& c, const std::string& display, const std::string& trimmed_full) {
    if (auto fixed_name = fixed_place(c.fips); !fixed_name.empty()) return std::string(fixed_name);
    const std::string_view tf = trimmed_full;
    // The code is checked as well as the name, so a Virginia county whose name happens to end in "
    // city" keeps it. "Richmond city" with code 51760 becomes "Richmond"; the 5 is the length of "
    // city".
    if (c.state_abbr == "VA" && is_independent_city_code(c.fips) && ends_with_ci(tf, " city")) {
        return std::string(tf.substr(0, tf.size() - 5));
    }
    for (std::string_view ending : {" city and borough", " municipality", " municipio"}) {
        if (ends_with_ci(tf, ending)) return std::string(tf.substr(0, tf.size() - ending.size()));
    }
    if (tf.starts_with("Municipality of ")) return std::string(tf.substr(16));
    return display;
}

// Every link in county_links is made here, so none skips safe_link. A base address in the settings
// without an http or https scheme therefore yields a link with an empty url.
OutsideLink make(std::string_view id, std::string_view label, std::string url) {
    return {id, label, safe_link(url)};
}

}  // namespace

// The local static is built on the first call and lives until the program ends, so callers may
// keep the reference.
const LinkSettings& default_link_settings() {
    static const LinkSettings settings;
    return settings;
}

std::string safe_link(std::string_view url) {
    const std::string trimmed = trim_unicode_space(url);
    const std::string lower = ascii_lower(std::string_view(trimmed).substr(0, 8));
    if (!lower.starts_with("http://") && !lower.starts_with("https://")) return {};
    std::string out;
    out.reserve(trimmed.size());
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        const auto c = static_cast<unsigned char>(trimmed[i]);
        // A percent sign followed by two hex digits is taken as an existing escape and kept, so
        // text already encoded by the helpers above is not encoded twice. Any other percent sign
        // is escaped: "100%" becomes "100%25", while "%27" stays.
        if (c == '%' && !(i + 2 < trimmed.size() && is_hex(trimmed[i + 1]) && is_hex(trimmed[i + 2]))) {
            percent(out, c);
        } else if (needs_escape(c)) {
            percent(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Blanks become underscores, as in wiki page addresses. Characters that would end the path or
// start a query, such as "?" and "#", are escaped, but a comma stays: "Knox County, Tennessee"
// gives "Knox_County,_Tennessee".
std::string encode_wiki_title(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == ' ') {
            out += '_';
        } else if (c == '#' || c == '&' || c == '\'' || c == '?' || c == '%' || needs_escape(c) || c == '[' ||
                   c == ']') {
            percent(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Works on code points so that accented letters can be folded to one ASCII letter: "Doña Ana
// County" gives "dona-ana-county". The result holds nothing but a-z, 0-9 and single inner dashes,
// and is empty when no character can be kept.
std::string slugify(std::string_view text) {
    std::string out;
    for (char32_t c : decode_utf8(text)) {
        // Apostrophes and full stops vanish without leaving a dash, so "St. Mary's" becomes
        // "st-marys" and not "st-mary-s".
        if (c == U'\'' || c == U'.' || c == 0x2019) continue;
        char folded = 0;
        switch (c) {
            case U'Á': case U'à': case U'á': case U'â': case U'ä': folded = 'a'; break;
            case U'É': case U'è': case U'é': case U'ê': case U'ë': folded = 'e'; break;
            case U'Í': case U'ì': case U'í': case U'î': case U'ï': folded = 'i'; break;
            case U'Ñ': case U'ñ': folded = 'n'; break;
            case U'Ó': case U'ò': case U'ó': case U'ô': case U'ö': folded = 'o'; break;
            case U'Ú': case U'ù': case U'ú': case U'û': case U'ü': folded = 'u'; break;
            default: break;
        }
        // The range check comes before the narrowing casts, so a larger code point can't be cut
        // down to an unrelated ASCII letter.
        if (folded == 0 && c < 0x80) {
            if (c >= U'A' && c <= U'Z') folded = static_cast<char>(c - U'A' + U'a');
            if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')) folded = static_cast<char>(c);
        }
        if (folded != 0) {
            // A run of other characters adds one dash at most, and none at the start. A dash left
            // at the end is removed after the loop.
            out += folded;
        } else if (!out.empty() && out.back() != '-') {
            out += '-';
        }
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out;
}

std::string coord_text(double value) {
    std::string s = fixed(value, 4);
    // Zeros are stripped only when there is a decimal point; otherwise a whole number such as
    // "100" would shrink to "1". "35.5000" becomes "35.5", and "40.0000" loses its zeros and then
    // the point to give "40".
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

// Returns links in a fixed order, or an empty list when there is no usable name or no state name.
// Links that need a position are left out unless both latitude and longitude are present, while
// the others are still built.
std::vector<OutsideLink> county_links(const CountyLinkInput& c, const LinkSettings& st) {
    std::vector<OutsideLink> links;
    const std::string trimmed_full = trim_unicode_space(c.full_name);
    const std::string display = trimmed_full.empty() ? trim_unicode_space(c.name) : trimmed_full;
    if (display.empty() || c.state_name.empty()) return links;
    const Edition edition = current_edition();
    const bool coords = c.lat && c.lng;

    // Records with a four-character code, and all records outside the US edition, get a Wikipedia
    // search instead of a direct article address, and this branch returns before any place name or
    // slug is worked out.
    if (char_count(c.fips) == 4 || edition != Edition::US) {
        std::string region(c.state_name);
        if (edition == Edition::MX) region = "Mexico";
        if (edition == Edition::JP) region = "Japan";
        links.push_back(make("wikipedia", "Wikipedia",
                             st.wikipedia + "/wiki/Special:Search?search=" + encode_query(display + ", " + region)));
        std::string_view locale;
        switch (edition) {
            case Edition::CA: locale = "en-CA"; break;
            case Edition::UK: locale = "en-GB"; break;
            case Edition::NZ: locale = "en-NZ"; break;
            case Edition::AU:
            // The US edition can reach this switch only through the four-character code test
            // above, so here it shares the locale of the AU edition.
            case Edition::US: locale = "en-AU"; break;
            // Editions not listed, such as MX and JP, leave the locale empty, and the next test
            // then drops the Hipcamp link.
            default: break;
        }
        if (coords && !locale.empty()) {
            links.push_back(make("hipcamp", "Hipcamp",
                                 st.hipcamp + "/" + std::string(locale) + "/search?lat=" + coord_text(*c.lat) +
                                     "&lng=" + coord_text(*c.lng)));
        }
        if (edition == Edition::CA) {
            if (coords) {
                links.push_back(make("harvesthosts", "Harvest Hosts",
                                     st.harvesthosts + "/discover?latitude=" + coord_text(*c.lat) +
                                         "&longitude=" + coord_text(*c.lng)));
            }
            links.push_back(make("boondockers", "Boondockers Welcome", st.boondockers + "/searchhosts/"));
        }
        return links;
    }

    const std::string place = place_name(c, display, trimmed_full);
    std::string title;
    if (c.fips == "11001") {
        // These titles are already in wiki form and skip encode_wiki_title, because the usual
        // "place, state" pattern would give a different title for these three. Carson City has a
        // fixed place name too but follows the usual pattern.
        title = "Washington,_D.C.";
    } else if (c.fips == "24510") {
        title = "Baltimore";
    } else if (c.fips == "29510") {
        title = "St._Louis";
    } else {
        title = encode_wiki_title(place + ", " + std::string(c.state_name));
    }
    const std::string place_slug = slugify(place);
    const std::string state_slug = slugify(c.state_name);
    // Lowered because it goes into the path after the place slug: "Knox County" in TN gives
    // "/knox-county-tn/".
    const std::string abbr = encode_segment(ascii_lower(c.state_abbr));
    links.push_back(make("wikipedia", "Wikipedia", st.wikipedia + "/wiki/" + title));
    links.push_back(make("zillow", "Zillow", st.zillow + "/" + place_slug + "-" + abbr + "/"));
    links.push_back(make("landwatch", "LandWatch",
                         c.fips == "11001" ? st.landwatch + "/" + state_slug + "-land-for-sale"
                                           : st.landwatch + "/" + state_slug + "-land-for-sale/" + place_slug));
    if (coords) {
        const std::string lat = coord_text(*c.lat), lng = coord_text(*c.lng);
        links.push_back(make("hipcamp", "Hipcamp", st.hipcamp + "/en-US/search?lat=" + lat + "&lng=" + lng));
        links.push_back(make("harvesthosts", "Harvest Hosts",
                             st.harvesthosts + "/discover?latitude=" + lat + "&longitude=" + lng));
    }
    links.push_back(make("boondockers", "Boondockers Welcome", st.boondockers + "/searchhosts/"));
    return links;
}

Json link_objects(const std::vector<OutsideLink>& links) {
    // Starting from an explicit array makes an empty list come out as an empty array. The order of
    // the links is kept.
    Json out = Json::array();
    for (const OutsideLink& l : links) out.push_back({{"id", l.id}, {"label", l.label}, {"url", l.url}});
    return out;
}

namespace {

std::string unicode_lower(std::string_view s) {
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<std::int32_t>(s.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

// Known codes win over the name, since their client names don't follow from the usual rule. found
// turns false only when no code matches and there is no name, which tells the caller to give up on
// this rewrite.
std::string municode_client(std::optional<std::string_view> code, std::optional<std::string_view> name, bool& found) {
    found = true;
    if (code && code->size() == 5) {
        if (*code == "47037") return "metro_government_of_nashville_and_davidson_county";
        if (*code == "47093") return "knox_county";
    }
    if (!name) {
        found = false;
        return {};
    }
    std::string client;
    for (char ch : unicode_lower(*name)) {
        // "St. Mary's County" becomes "st_marys_county". Going byte by byte is fine here, as the
        // bytes of a multi-byte UTF-8 character never equal these ASCII characters.
        if (ch == '\'' || ch == '.') continue;
        client += ch == ' ' ? '_' : ch;
    }
    return client;
}

// The text after the first occurrence of the marker, up to the next one.
std::string_view after_marker(std::string_view s, std::size_t at, std::size_t marker_size, std::string_view marker) {
    // The result is a view into s, so the string behind it must outlive the view; the callers copy
    // it into a new string before returning.
    std::string_view rest = s.substr(at + marker_size);
    const std::size_t next = rest.find(marker);
    return next == std::string_view::npos ? rest : rest.substr(0, next);
}

// Tries the specific rewrites first, then drops addresses that point to raw data, and last turns
// plain http into https. The order matters: an address under a rewritten endpoint gets its
// readable page even if it would also match a raw-data test. An empty result passes through
// safe_link as empty, meaning there is no link to show.
std::string readable_source(const std::string& addr, std::optional<std::string_view> county_code,
                            std::string_view state_abbr, std::optional<std::string_view> county_name,
                            const LinkSettings& st) {
    const std::string municode = st.municode_api + "/";
    if (addr.find(municode) != std::string::npos) {
        bool found = false;
        const std::string client = municode_client(county_code, county_name, found);
        // Without a client name no library page can be formed, so the address falls through to the
        // checks below.
        if (found) {
            std::optional<std::string_view> node;
            std::string_view a = addr;
            std::size_t start = 0;
            for (;;) {
                // Splits at both "?" and "&" so that nodeId is found at any position in the query.
                // The first match wins, and "x?a=1&nodeId=T5" gives "T5".
                const std::size_t sep = a.find_first_of("?&", start);
                std::string_view piece = a.substr(start, sep == std::string_view::npos ? sep : sep - start);
                if (piece.starts_with("nodeId=")) {
                    node = piece.substr(7);
                    break;
                }
                if (sep == std::string_view::npos) break;
                start = sep + 1;
            }
            std::string out = st.municode_library + "/" + encode_segment(ascii_lower(state_abbr)) + "/" +
                              encode_segment(client) + "/codes/code_of_ordinances";
            // The value is copied as it stood in the source address, so escapes it already holds
            // are kept; safe_link later escapes what is still not allowed.
            if (node) out += "?nodeId=" + std::string(*node);
            return out;
        }
    }
    const std::string sd = st.south_dakota + "/api/Rules/";
    if (const std::size_t at = addr.find(sd); at != std::string::npos) {
        std::string_view rule = after_marker(addr, at, sd.size(), sd);
        while (rule.ends_with(".html")) rule.remove_suffix(5);
        while (rule.ends_with(".htm")) rule.remove_suffix(4);
        // The scheme is added here, and in the Alabama case below, so these two settings must be
        // given without one. The municode_library setting is used as it is and has to bring its
        // own.
        return "https://" + st.south_dakota + "/Rules/Administrative/" + std::string(rule);
    }
    const std::string al = st.alabama + "/api/rule/";
    if (const std::size_t at = addr.find(al); at != std::string::npos) {
        return "https://" + st.alabama + "/administrative-code/" + std::string(after_marker(addr, at, al.size(), al));
    }
    const std::string lower = ascii_lower(addr);
    if (lower.find("rows.csv") != std::string::npos || lower.ends_with(".csv") ||
        lower.find("/api/parishes/") != std::string::npos || lower.find("format=json") != std::string::npos) {
        return {};
    }
    if (addr.starts_with("http://")) return "https://" + addr.substr(7);
    return addr;
}

}  // namespace

std::string code_source_links(std::string_view source, std::optional<std::string_view> county_code,
                              std::string_view state_abbr, std::optional<std::string_view> county_name,
                              const LinkSettings& settings) {
    return safe_link(readable_source(trim_unicode_space(source), county_code, state_abbr, county_name, settings));
}

namespace {

bool is_alphanumeric(char32_t c) {
    const auto cp = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
    // The mask covers all number categories, not just decimal digits, so characters such as "½" or
    // a Roman numeral sign also count as part of a word.
    const std::int32_t mask = U_GET_GC_MASK(cp);
    return (mask & U_GC_N_MASK) != 0;
}

struct GlossaryEntry {
    std::string_view term;
    std::string_view meaning;
};
// The order here is the order of the output. Terms that share one meaning, such as "T.C.A." and
// "TCA", must keep exactly the same text, because duplicates are recognised by it. "{state}" is
// filled in later by replace_state, and the array size must be raised when an entry is added.
constexpr std::array<GlossaryEntry, 33> kGlossary = {{
    {"OUBCC", "Oklahoma Uniform Building Code Commission, which adopts the state's building codes."},
    {"OAC", "{state} Administrative Code, the state agencies' rules."},
    {"O.S.", "Oklahoma Statutes, the state's laws (e.g. 59 O.S. \u00a7 1000.23 is title 59, section 1000.23)."},
    {"T.C.A.", "Tennessee Code Annotated, the state's laws."},
    {"TCA", "Tennessee Code Annotated, the state's laws."},
    {"SFMO", "State Fire Marshal's Office."},
    {"DEQ", "{state} Department of Environmental Quality."},
    {"DEP", "{state} Department of Environmental Protection."},
    {"DEC", "{state} Department of Environmental Conservation."},
    {"DHEC", "{state} Department of Health and Environmental Control."},
    {"TDEC", "Tennessee Department of Environment and Conservation."},
    {"ADEQ", "{state} Department of Environmental Quality."},
    {"DNR", "{state} Department of Natural Resources."},
    {"SB", "Senate Bill."},
    {"HB", "House Bill."},
    {"IBC", "International Building Code, the model code for buildings other than houses."},
    {"IPC", "International Plumbing Code."},
    {"UPC", "Uniform Plumbing Code."},
    {"NSF/ANSI 41", "The national standard for composting toilets."},
    {"RV", "Recreational vehicle: a camper, travel trailer or motorhome."},
    {"HUD", "US Department of Housing and Urban Development; a HUD-code home is a manufactured home."},
    {"ANSI", "American National Standards Institute."},
    {"NFPA", "National Fire Protection Association, which publishes the NEC."},
    {"RCW", "Revised Code of Washington, the state's laws."},
    {"WAC", "Washington Administrative Code."},
    {"ORS", "Oregon Revised Statutes."},
    {"OAR", "Oregon Administrative Rules."},
    {"C.R.S.", "Colorado Revised Statutes."},
    {"ILCS", "Illinois Compiled Statutes."},
    {"NCAC", "North Carolina Administrative Code."},
    {"G.S.", "General Statutes, the state's laws."},
    {"CCR", "Code of Regulations, the state agencies' rules."},
    {"TAC", "Texas Administrative Code."},
}};

// The code point that ends just before byte `at`, and the one starting at it.
char32_t char_before(const std::string& s, std::size_t at) {
    // Needs at to be above 0, which occurs_as_word checks first. It steps back over continuation
    // bytes, those of the form 10xxxxxx, to reach the byte that starts the character.
    std::size_t start = at - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    const std::u32string cp = decode_utf8(std::string_view(s).substr(start, at - start));
    return cp.empty() ? 0 : cp.back();
}
char32_t char_at(const std::string& s, std::size_t at) {
    std::size_t end = at + 1;
    while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
    const std::u32string cp = decode_utf8(std::string_view(s).substr(at, end - at));
    return cp.empty() ? 0 : cp.front();
}

// A match counts only when neither neighbour is a letter or number, so "DEC" is not found in
// "TDEC" nor "RV" in "RVs", but "RV," matches. The search is case-sensitive and moves on past each
// rejected match. The term must not be empty, or the search would not advance.
bool occurs_as_word(const std::string& text, std::string_view term) {
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(term, from);
        if (at == std::string::npos) return false;
        const std::size_t end = at + term.size();
        const bool before_ok = at == 0 || !is_alphanumeric(char_before(text, at));
        const bool after_ok = end >= text.size() || !is_alphanumeric(char_at(text, end));
        if (before_ok && after_ok) return true;
        from = end;
    }
}

std::string replace_state(std::string_view meaning, std::string_view state) {
    std::string out;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t at = meaning.find("{state}", pos);
        out.append(meaning.substr(pos, at == std::string_view::npos ? at : at - pos));
        if (at == std::string_view::npos) return out;
        out.append(state);
        // Continues after the 7 characters of "{state}" in the template, so the inserted name is
        // never searched itself.
        pos = at + 7;
    }
}

}  // namespace

Json state_glossary_of_text(const std::string& text, std::string_view state_name) {
    // Invalid UTF-8 is replaced first, so the neighbour checks decode whole characters.
    const std::string valid = utf8_lossy(text);
    Json out = Json::array();
    std::set<std::string_view> used;
    for (const GlossaryEntry& e : kGlossary) {
        if (!occurs_as_word(valid, e.term)) continue;
        // Compares the meaning before the state is filled in and keeps the first term found: a
        // text with both "DEQ" and "ADEQ" lists "DEQ". The set can hold views because the table
        // lives for the whole run.
        if (!used.insert(e.meaning).second) continue;
        out.push_back({{"meaning", replace_state(e.meaning, state_name)}, {"term", e.term}});
    }
    return out;
}

}  // namespace qv::guides
