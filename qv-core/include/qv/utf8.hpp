#pragma once
#include <string>
#include <string_view>

namespace qv {

bool is_valid_utf8(std::string_view bytes);

// Valid UTF-8 is returned unchanged; each maximal ill-formed subsequence is
// replaced by one U+FFFD (the Unicode "substitution of maximal subparts").
std::string utf8_lossy(std::string_view bytes);

}  // namespace qv
