#include <brotli/decode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "assetpack.hpp"

namespace fs = std::filesystem;
using qv::Bytes;

namespace {

Bytes decode(const Bytes& stream, std::size_t raw_size) {
    Bytes out(raw_size + 1);
    std::size_t size = out.size();
    auto r = BrotliDecoderDecompress(stream.size(), stream.data(), &size, out.data());
    EXPECT_EQ(r, BROTLI_DECODER_RESULT_SUCCESS);
    out.resize(size);
    return out;
}

Bytes noise(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& c : b) c = static_cast<unsigned char>(rng());
    return b;
}

TEST(AssetPack, StoredStreamsDecodeToTheirBytesAtEveryLengthBoundary) {
    // Meta-block lengths switch from 4 to 5 to 6 nibbles at 2^16 and 2^20, and
    // a file longer than 2^24 needs two meta-blocks.
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{65536}, std::size_t{65537},
                          std::size_t{1} << 20, (std::size_t{1} << 20) + 1, (std::size_t{1} << 24) + 3}) {
        SCOPED_TRACE(n);
        Bytes raw = noise(n, static_cast<unsigned>(n));
        Bytes stream = qv::assets::brotli_stored_stream(raw);
        EXPECT_LT(stream.size(), raw.size() + 16);
        EXPECT_EQ(decode(stream, raw.size()), raw);
    }
}

TEST(AssetPack, CompressesTextAndStoresWhatDoesNotShrink) {
    std::string text;
    for (int i = 0; i < 400; ++i) text += "<div class=\"row\">county " + std::to_string(i % 7) + "</div>\n";
    Bytes raw(text.begin(), text.end());
    auto packed = qv::assets::compress_asset(raw, 9, true);
    ASSERT_TRUE(packed);
    EXPECT_LT(packed->size(), raw.size() / 10);
    EXPECT_EQ(decode(*packed, raw.size()), raw);

    for (std::size_t n : {std::size_t{5000}, std::size_t{300000}}) {
        Bytes random = noise(n, 7);
        auto stored = qv::assets::compress_asset(random, 11, false);
        ASSERT_TRUE(stored);
        EXPECT_EQ(*stored, qv::assets::brotli_stored_stream(random));
        EXPECT_EQ(decode(*stored, random.size()), random);
    }
    // A large file that does shrink is compressed at the asked quality.
    std::string big;
    while (big.size() < 200000) big += text;
    Bytes large(big.begin(), big.end());
    auto packed_large = qv::assets::compress_asset(large, 9, true);
    ASSERT_TRUE(packed_large);
    EXPECT_LT(packed_large->size(), large.size() / 50);
    EXPECT_EQ(decode(*packed_large, large.size()), large);
}

TEST(AssetPack, FindsInlineScriptsOnly) {
    auto found = qv::assets::inline_scripts(
        "<head><SCRIPT>a()</SCRIPT><script type=\"module\" src=\"/x.js\"></script>"
        "<script data-src=\"y\">b()</script><scripts>no</scripts><script\n type=module>c()</script></head>");
    EXPECT_EQ(found, (std::vector<std::string>{"a()", "b()", "c()"}));
    EXPECT_TRUE(qv::assets::inline_scripts("<p>no scripts</p>").empty());
}

TEST(AssetPack, HashIsTheStandardSha256SourceForm) {
    // Known digest of "alert(1)" in the form browsers compare against.
    EXPECT_EQ(qv::assets::csp_sha256_source(qv::as_bytes("alert(1)")),
              "'sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI='");
}

class Sources : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("qv-sources-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "ui" / "public" / "img");
        touch(root / "ui" / "index.html");
        touch(root / "ui" / "mobile.html");
        touch(root / "ui" / "vite.config.js");
        touch(root / "ui" / "public" / "icon.svg");
        touch(root / "ui" / "public" / "img" / "a.webp");
    }
    void TearDown() override { fs::remove_all(root); }
    static void touch(const fs::path& p) { std::ofstream(p) << "x"; }
    static std::vector<std::string> keys(const std::vector<qv::assets::Source>& s) {
        std::vector<std::string> k;
        for (const auto& e : s) k.push_back(e.key);
        return k;
    }
    fs::path root;
};

TEST_F(Sources, WithoutDistThePagesAndPublicFilesAreTaken) {
    auto s = qv::assets::collect_sources(root / "ui" / "dist", root / "ui", root / "ui" / "public");
    ASSERT_TRUE(s) << s.error().describe();
    EXPECT_EQ(keys(*s), (std::vector<std::string>{"/icon.svg", "/img/a.webp", "/index.html", "/mobile.html"}));
}

TEST_F(Sources, DistWhenItExistsIsTakenAlone) {
    fs::create_directories(root / "ui" / "dist" / "assets");
    touch(root / "ui" / "dist" / "index.html");
    touch(root / "ui" / "dist" / "assets" / "main-x.js");
    auto s = qv::assets::collect_sources(root / "ui" / "dist", root / "ui", root / "ui" / "public");
    ASSERT_TRUE(s);
    EXPECT_EQ(keys(*s), (std::vector<std::string>{"/assets/main-x.js", "/index.html"}));
}

TEST_F(Sources, APublicFileShadowingAPageIsRefused) {
    touch(root / "ui" / "public" / "index.html");
    auto s = qv::assets::collect_sources({}, root / "ui", root / "ui" / "public");
    ASSERT_FALSE(s);
    EXPECT_NE(s.error().message.find("two files for /index.html"), std::string::npos);
}

}  // namespace
