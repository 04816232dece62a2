#pragma once
// The stable orderings a guide reads ranks, positions and medians from.
#include <string>
#include <vector>

#include "qv/error.hpp"

namespace qv::guides {

struct CountyScore {
    std::string code;  // the county row's "fips" text
    double score;
};

// Highest score first; equal scores (0 == -0) by code, byte by byte. A NaN is a
// broken invariant: the caller's guide fails with the error, nothing is sorted.
Result<std::vector<std::string>> rank_counties_by_score(std::vector<CountyScore> counties);

// Ascending, stable, in place; refuses (and leaves untouched) a list holding NaN.
Result<void> sort_values_ascending(std::vector<double>& values);

}  // namespace qv::guides
