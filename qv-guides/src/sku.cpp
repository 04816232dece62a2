#include "qv/guides/sku.hpp"

#include <vector>

namespace qv::guides {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(std::string_view s) {
    for (char c : s) {
        if (!is_digit(c)) return false;
    }
    return true;
}

bool is_county_code(std::string_view s) {
    if ((s.size() == 4 || s.size() == 5) && all_digits(s)) return true;
    // The nine-character area codes of the UK edition.
    return s.size() == 9 && (s[0] == 'S' || s[0] == 'W' || s[0] == 'N' || s[0] == 'E') &&
           all_digits(s.substr(1));
}

}  // namespace

Result<GuideTarget> parse_guide_sku(std::string_view code) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t colon = code.find(':', start);
        parts.push_back(code.substr(start, colon == std::string_view::npos ? colon : colon - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    auto unknown = [&] { return fail("unknown guide sku " + std::string(code)); };
    if (parts.size() != 3 || parts[0] != "guide") return unknown();
    std::string_view third = parts[2];
    if (parts[1] == "county") {
        if (!is_county_code(third)) return unknown();
        return GuideTarget{GuideTarget::Kind::County, std::string(third)};
    }
    if (parts[1] == "state") {
        if (third.size() != 2 && third.size() != 3) return unknown();
        std::string upper(third);
        for (char& c : upper) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return GuideTarget{GuideTarget::Kind::State, std::move(upper)};
    }
    return unknown();
}

}  // namespace qv::guides
