#include "qv/guides/ordering.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace qv::guides {
namespace {

// std::stable_sort needs a strict weak order, which NaN breaks; check first.
constexpr const char* kNaN = "cannot order a list that holds NaN";

int compare_bytes(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace

Result<std::vector<std::string>> rank_counties_by_score(std::vector<CountyScore> counties) {
    for (const auto& c : counties) {
        if (std::isnan(c.score)) return fail(kNaN, "the score of county " + c.code);
    }
    std::stable_sort(counties.begin(), counties.end(), [](const CountyScore& a, const CountyScore& b) {
        if (a.score != b.score) return a.score > b.score;
        return compare_bytes(a.code, b.code) < 0;
    });
    std::vector<std::string> codes;
    codes.reserve(counties.size());
    for (auto& c : counties) codes.push_back(std::move(c.code));
    return codes;
}

Result<void> sort_values_ascending(std::vector<double>& values) {
    if (std::any_of(values.begin(), values.end(), [](double v) { return std::isnan(v); })) {
        return fail(kNaN);
    }
    std::stable_sort(values.begin(), values.end());
    return {};
}

}  // namespace qv::guides
