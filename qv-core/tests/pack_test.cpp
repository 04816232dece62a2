#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zstd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "qv/file.hpp"
#include "qv/pack.hpp"
#include "qv/rows.hpp"
#include "support/fixture.hpp"

using namespace qv;
using qv::testing::make_pack;
using qv::testing::sqlite_image;

namespace {

const std::string kSha(64, 'a');

// A container with the given header text and a body of `body_len` bytes.
Bytes container(std::string_view header, std::size_t body_len = 24) {
    return assemble_pack(header, Bytes(body_len, 0));
}

std::string header(std::string_view fields) {
    return "{" + std::string(fields) + "}";
}

const std::string kGood = R"("format":1,"year":2026,"pack_id":"us-2026","created_at":"x","plaintext_sha256":")" + kSha + "\"";

std::optional<std::string> header_error(const Bytes& file) {
    auto r = read_pack_header(file);
    if (r) return std::nullopt;
    return r.error().message;
}

Bytes raw(std::string_view s) { return Bytes(s.begin(), s.end()); }

}  // namespace

TEST(PackHeader, LengthAndMagicChecks) {
    Bytes twelve = raw("QVPACK01");
    twelve.insert(twelve.end(), {0, 0, 0, 0});
    Bytes huge_len = raw("QVPACK01");
    huge_len.insert(huge_len.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    huge_len.resize(100, 0);

    const std::string h = header(kGood);
    Bytes exact = container(h, 24);          // exactly 36 + L bytes
    Bytes one_short = container(h, 23);      // one byte less
    Bytes wrong_magic = container(h);
    wrong_magic[7] = '2';

    struct Case {
        const char* name;
        Bytes file;
        std::optional<std::string> error;
    } cases[] = {
        {"empty file", {}, "not a Quorvel data pack"},
        {"eleven bytes starting with the magic", raw("QVPACK01\x01\x00\x00"), "not a Quorvel data pack"},
        {"wrong magic", wrong_magic, "not a Quorvel data pack"},
        {"12 bytes, magic, L = 0", twelve, "truncated pack"},
        {"L near 2^32 does not overflow", huge_len, "truncated pack"},
        {"exactly 36 + L bytes", exact, std::nullopt},
        {"35 + L bytes", one_short, "truncated pack"},
    };
    for (const auto& c : cases) EXPECT_EQ(header_error(c.file), c.error) << c.name;
}

TEST(PackHeader, StrictJson) {
    const std::string sha = "\"plaintext_sha256\":\"" + kSha + "\"";
    const std::string rest = R"("pack_id":"p","created_at":"c",)" + sha;
    struct Case {
        std::string text;
        bool ok;
    } cases[] = {
        {header(kGood), true},
        {header(kGood) + " \n\t\r  \n", true},
        {"\n " + header(kGood), true},
        {header(kGood + R"(,"extra":{"a":[1,-2,3.5e3,null,true]},"n":-7,"f":1.5,"s":"t","z":null,"b":false)"), true},
        {header(R"("format":4294967295,"year":65535,)" + rest), true},
        {header(R"("format":0,"year":0,)" + rest), true},
        {"{}", false},
        {"", false},
        {header(R"("format":1,"year":65536,)" + rest), false},
        {header(R"("format":4294967296,"year":1,)" + rest), false},
        {header(R"("format":-1,"year":1,)" + rest), false},
        {header(R"("format":1.0,"year":1,)" + rest), false},
        {header(R"("format":1e0,"year":1,)" + rest), false},
        {header(R"("format":1,"year":2026,"year":2026,)" + rest), false},
        {header(kGood + R"(,"x":1,"x":2)"), false},
        {header(R"("format":1,"year":"2026",)" + rest), false},
        {header(R"("format":1,"year":null,)" + rest), false},
        {header(R"("format":1,"year":1,"pack_id":7,"created_at":"c",)" + sha), false},
        {header(R"("format":1,"year":1,"pack_id":"p",)" + sha), false},  // created_at missing
        {header(R"("format":1,"year":1,"pack_id":"p","created_at":"c")"), false},
        {header(R"("format":[1],"year":1,)" + rest), false},
        {header(kGood) + "x", false},
        {header(kGood) + std::string(1, '\0'), false},
        {header(kGood) + std::string(1, '\0') + "junk", false},
        {std::string(1, '\0') + header(kGood), false},
        {header(kGood) + header(kGood), false},
        {header(kGood) + " /* c */", false},
        {"[" + header(kGood) + "]", false},
        {header(R"("format":1,"year":1,"pack_id":"p)" "\xFF" R"(","created_at":"c",)" + sha), false},
        {header(kGood).substr(0, 20), false},
    };
    for (const auto& c : cases) {
        auto r = read_pack_header(container(c.text));
        EXPECT_EQ(r.has_value(), c.ok) << c.text;
        if (!c.ok && !r) {
            EXPECT_EQ(r.error().message, "bad pack header") << c.text;
        }
    }
}

TEST(PackHeader, FieldsAndBodyOffset) {
    const std::string h = R"({"year":2027,"plaintext_sha256":"ab","created_at":"2026-03-01","pack_id":"us-2027","format":4})";
    auto r = read_pack_header(container(h, 40));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->header, (PackHeader{4, 2027, "us-2027", "2026-03-01", "ab"}));
    EXPECT_EQ(r->body_offset, 12 + h.size());
}

TEST(PackContainer, OpensTheImageItCarries) {
    const Bytes image = sqlite_image("CREATE TABLE states(abbr TEXT); INSERT INTO states VALUES('OH'),('TX');");
    auto got = container_image(make_pack(image));
    ASSERT_TRUE(got) << got.error().describe();
    EXPECT_EQ(*got, image);

    auto db = open_pack_image(*got, true);
    ASSERT_TRUE(db);
    EXPECT_EQ(count_rows(db->get(), "states"), 2);
}

TEST(PackContainer, DamagedBodies) {
    const Bytes image = sqlite_image("CREATE TABLE t(x); INSERT INTO t VALUES(randomblob(5000));");
    const std::string h = pack_header_json({1, 2026, "p", "c", sha256_hex(image)});
    const Bytes body = *zstd_compress(image, 3);

    Bytes cut = body;
    cut.resize(body.size() - 5);
    Bytes flipped = body;
    flipped[body.size() / 2] ^= 0x5A;

    PackHeader wrong{1, 2026, "p", "c", sha256_hex(raw("something else"))};
    struct Case {
        const char* name;
        Bytes file;
        std::string error;
    } cases[] = {
        {"checksum of another image", assemble_pack(pack_header_json(wrong), body), "pack checksum mismatch"},
        {"upper-case checksum", assemble_pack(pack_header_json({1, 2026, "p", "c", [&] {
                                                  std::string s = sha256_hex(image);
                                                  for (auto& ch : s) ch = static_cast<char>(std::toupper(ch));
                                                  return s;
                                              }()}),
                                              body),
         "pack checksum mismatch"},
        {"body is not zstd", assemble_pack(h, raw("this is not zstd data at all, truly")), "bad pack body"},
        {"last frame cut short", assemble_pack(h, cut), "bad pack body"},
        {"flipped byte in the body", assemble_pack(h, flipped), ""},
        {"header fault comes first", assemble_pack("{}", body), "bad pack header"},
    };
    for (const auto& c : cases) {
        auto r = container_image(c.file);
        ASSERT_FALSE(r) << c.name;
        // A flipped byte fails either in zstd's own checks or in the checksum.
        if (c.error.empty()) {
            EXPECT_TRUE(r.error().message == "bad pack body" || r.error().message == "pack checksum mismatch")
                << c.name << ": " << r.error().message;
        } else {
            EXPECT_EQ(r.error().message, c.error) << c.name;
        }
    }
}

// A frame header may claim any size. A file of a few dozen bytes that claims
// a 4 GiB image is refused as a bad body, without first asking for 4 GiB
// (checked with the address space limited to 1 GiB, so the sanitizer builds,
// which reserve far more address space for themselves, skip it).
TEST(PackContainer, ABodyClaimingAHugeImageIsNotTrusted) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers need more address space than the limit";
#else
    Bytes body = {0x28, 0xB5, 0x2F, 0xFD, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 0, 0};  // content size 2^32 - 1
    const unsigned char skippable[] = {0x50, 0x2A, 0x4D, 0x18, 0, 0, 0, 0};
    body.insert(body.end(), std::begin(skippable), std::end(skippable));
    const Bytes file = assemble_pack(pack_header_json({1, 2026, "p", "c", kSha}), body);
    const auto open_in_1_gib = [&file] {
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = rlim_t{1} << 30;
        setrlimit(RLIMIT_AS, &limit);
        auto r = container_image(file);
        std::fprintf(stderr, "%s\n", r ? "opened" : r.error().message.c_str());
        std::exit(!r && r.error().message == "bad pack body" ? 0 : 1);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(open_in_1_gib(), ::testing::ExitedWithCode(0), "bad pack body");
#endif
}

TEST(PackContainer, ReadsEveryFrameOfTheBody) {
    const Bytes image = sqlite_image("CREATE TABLE t(x); INSERT INTO t VALUES(zeroblob(300000));");
    const std::size_t third = image.size() / 3;
    Bytes body;
    auto add = [&](ByteView part) {
        const Bytes frame = *zstd_compress(part, 1);
        body.insert(body.end(), frame.begin(), frame.end());
    };
    add(ByteView(image).subspan(0, third));
    // A skippable frame between data frames is part of valid zstd data.
    const unsigned char skippable[] = {0x50, 0x2A, 0x4D, 0x18, 3, 0, 0, 0, 'a', 'b', 'c'};
    body.insert(body.end(), std::begin(skippable), std::end(skippable));
    add(ByteView(image).subspan(third, third));
    add(ByteView(image).subspan(2 * third));

    auto got = container_image(assemble_pack(pack_header_json({1, 2026, "p", "c", sha256_hex(image)}), body));
    ASSERT_TRUE(got) << got.error().describe();
    EXPECT_EQ(*got, image);
}

TEST(PackImage, ReadOnlyRefusesWrites) {
    const Bytes image = sqlite_image("CREATE TABLE t(x); INSERT INTO t VALUES(1);");
    for (const bool read_only : {true, false}) {
        auto db = open_pack_image(image, read_only);
        ASSERT_TRUE(db);
        char* err = nullptr;
        const int rc = sqlite3_exec(db->get(), "INSERT INTO t VALUES(2)", nullptr, nullptr, &err);
        if (read_only) {
            EXPECT_EQ(rc, SQLITE_READONLY);
            EXPECT_STREQ(err, "attempt to write a readonly database");
        } else {
            EXPECT_EQ(rc, SQLITE_OK);
        }
        sqlite3_free(err);
    }
}

TEST(PackImage, BytesThatAreNotADatabaseFailOnFirstQuery) {
    auto db = open_pack_image(raw("definitely not an SQLite database image, but long enough to look"), true);
    ASSERT_TRUE(db);
    auto n = count_rows(db->get(), "states");
    ASSERT_FALSE(n);
    EXPECT_EQ(n.error().message, "file is not a database");

    auto empty = open_pack_image({}, true);
    ASSERT_TRUE(empty);
    EXPECT_EQ(count_rows(empty->get(), "sqlite_master"), 0);
}

TEST(QvpackTool, WritesAPackThatOpens) {
    const auto dir = std::filesystem::temp_directory_path() / ("qvpack-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto db_path = dir / "in.sqlite", pack_path = dir / "out.qvpack";
    const Bytes image = sqlite_image("CREATE TABLE meta(key, value); INSERT INTO meta VALUES('scope','all');");
    ASSERT_TRUE(write_file_atomic(db_path, image));

    const std::string cmd = std::string(QVPACK_PATH) + " --year 2027 --format 3 --created-at 2026-12-01 --level 5 " +
                            db_path.string() + " " + pack_path.string() + " > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    auto file = read_file(pack_path);
    ASSERT_TRUE(file);
    auto head = read_pack_header(*file);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->header, (PackHeader{3, 2027, "us-2027", "2026-12-01", sha256_hex(image)}));
    EXPECT_EQ(container_image(*file), image);

    // Input that is not a database, and a bad year, write nothing.
    const std::string bad_input = std::string(QVPACK_PATH) + " --year 2027 " + pack_path.string() + " " +
                                  (dir / "x.qvpack").string() + " 2> /dev/null";
    EXPECT_NE(std::system(bad_input.c_str()), 0);
    const std::string bad_year = std::string(QVPACK_PATH) + " --year 70000 " + db_path.string() + " " +
                                 (dir / "x.qvpack").string() + " 2> /dev/null";
    EXPECT_NE(std::system(bad_year.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "x.qvpack"));
    std::filesystem::remove_all(dir);
}
