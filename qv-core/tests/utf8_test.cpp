#include <gtest/gtest.h>

#include "qv/utf8.hpp"

using qv::is_valid_utf8;
using qv::utf8_lossy;

TEST(Utf8, LossyReplacesMaximalSubparts) {
    const std::string R = "\xEF\xBF\xBD";
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\xF0\x9F\x8C\xB2", "\xF0\x9F\x8C\xB2"},
        {"a\xFF" "b", "a" + R + "b"},
        {"\xC3", R},                                   // truncated two-byte sequence
        {"\xE2\x82", R},                               // truncated three-byte sequence: one replacement
        {"\xE2\x82" "x", R + "x"},
        {"\xC0\xAF", R + R},                           // overlong: each byte on its own
        {"\xED\xA0\x80", R + R + R},                   // surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},           // beyond U+10FFFF
        {"\xF0\x9F\x8C", R},
        {"\x80\x80", R + R},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_lossy(c.in), c.out) << c.in;
        EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out) << c.in;
    }
}
