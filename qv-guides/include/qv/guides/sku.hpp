#pragma once
// Guide product codes ("guide:state:OH", "guide:county:06037") and what they name.
#include <string>
#include <string_view>

#include "qv/error.hpp"

namespace qv::guides {

struct GuideTarget {
    enum class Kind { State, County };
    Kind kind;
    std::string code;  // the state abbreviation (upper-cased) or the county code (unchanged)

    bool operator==(const GuideTarget&) const = default;
};

// Refuses anything outside the grammar with "unknown guide sku " + the code.
Result<GuideTarget> parse_guide_sku(std::string_view code);

}  // namespace qv::guides
