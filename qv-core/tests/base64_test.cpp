#include <gtest/gtest.h>

#include <string>

#include "qv/base64.hpp"

TEST(Base64, Rfc4648Vectors) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(qv::base64_encode(qv::as_bytes(plain)), encoded) << plain;
        auto back = qv::base64_decode(encoded);
        ASSERT_TRUE(back) << encoded;
        EXPECT_EQ(std::string(back->begin(), back->end()), plain);
    }
    // Bytes above 0x7f and the last two letters of the alphabet.
    const qv::Bytes high{0xFF, 0xD8, 0xFF, 0xFB, 0xEF};
    EXPECT_EQ(qv::base64_encode(high), "/9j/++8=");
}
