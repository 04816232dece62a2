#pragma once
#include <string>
#include <string_view>

namespace qv {

bool is_valid_utf8(std::string_view bytes);

// Valid UTF-8 is returned unchanged; each maximal ill-formed subsequence is
// replaced by one U+FFFD (the Unicode "substitution of maximal subparts").
std::string utf8_lossy(std::string_view bytes);

}  // namespace qv

namespace qv {

// The code points of the text (ill-formed sequences read as U+FFFD), and back.
std::u32string decode_utf8(std::string_view bytes);
void append_utf8(std::string& out, char32_t c);

// Unicode white space (the White_Space property) removed from both ends.
bool is_unicode_space(char32_t c);
std::string trim_unicode_space(std::string_view text);

}  // namespace qv
