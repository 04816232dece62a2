/*
 * Checks how a picture and its map box are looked up by key in an imagery folder. Each test gets a
 * fresh folder with a JPEG and a PNG, writes its own index.json there and asks for a key. A fault
 * in the index, the box or the picture gives an empty result and no error, so a missing picture
 * can't stop a guide. The folder comes from QV_IMAGERY, with a default path when that is unset.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "qv/guides/imagery.hpp"

using qv::guides::load_imagery;
namespace fs = std::filesystem;

namespace {

// A temporary imagery folder with a tiny JPEG; QV_IMAGERY points at it for
// the test's lifetime.
class ImageryFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // folders.
        dir_ = fs::temp_directory_path() / ("qv-imagery-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        // The length is given because the bytes contain zeros; without it the string would end at
        // the first one, after four bytes.
        write("tiny.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\xFF\xD9", 13));
        write("picture.png", "\x89PNG\r\n\x1a\n");
        ::setenv("QV_IMAGERY", dir_.c_str(), 1);
    }
    // The variable belongs to the whole process, so it is cleared before later tests run.
    void TearDown() override {
        ::unsetenv("QV_IMAGERY");
        fs::remove_all(dir_);
    }
    // The temporary stream closes at the end of its statement, so the bytes are in the file before
    // the next lookup.
    void write(const std::string& name, const std::string& bytes) {
        fs::create_directories((dir_ / name).parent_path());
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    fs::path dir_;
};

}  // namespace

TEST_F(ImageryFolder, FindsTheEntryAndItsBox) {
    write("index.json", R"({"c-48453": {"box": [10, 20.5, 110, 70], "file": "tiny.jpg"},
                            "s-TX": {"box": [1, "x", 2, null, 3, 4, 5], "file": "tiny.jpg", "credit": "ignored"},
                            "c-4001": {"box": [1, 2, 3, 4], "file": "sub/tiny.jpg"}})");
    write("sub/tiny.jpg", std::string("\xFF\xD8\xFF", 3));
    auto county = load_imagery("c-48453");
    ASSERT_TRUE(county);
    EXPECT_EQ(county->bytes.size(), 13u);
    // Holds just for unsigned bytes; a signed 0xFF would compare as -1.
    EXPECT_EQ(county->bytes[0], 0xFF);
    EXPECT_EQ(county->x0, 10);
    EXPECT_EQ(county->y0, 20.5);
    EXPECT_EQ(county->x1, 110);
    EXPECT_EQ(county->y1, 70);
    // Only the numbers count, the first four of them.
    auto state = load_imagery("s-TX");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->x0, 1);
    EXPECT_EQ(state->y0, 2);
    EXPECT_EQ(state->x1, 3);
    EXPECT_EQ(state->y1, 4);
    // A picture may sit in a subfolder. Keys match as text, so the zero-padded form below finds
    // nothing.
    EXPECT_TRUE(load_imagery("c-4001"));
    EXPECT_FALSE(load_imagery("c-04001"));
}

TEST_F(ImageryFolder, NothingForEveryFault) {
    const std::pair<std::string, std::string> cases[] = {
        {"three numbers", R"({"k": {"box": [1, 2, 3], "file": "tiny.jpg"}})"},
        {"box not an array", R"({"k": {"box": {"a": 1}, "file": "tiny.jpg"}})"},
        {"no box", R"({"k": {"file": "tiny.jpg"}})"},
        {"file not a text", R"({"k": {"box": [1, 2, 3, 4], "file": 7}})"},
        {"missing picture", R"({"k": {"box": [1, 2, 3, 4], "file": "gone.jpg"}})"},
        {"top level array", R"([{"k": {"box": [1, 2, 3, 4], "file": "tiny.jpg"}}])"},
        {"not json", R"({"k": )"},
        {"no such key", R"({"other": {"box": [1, 2, 3, 4], "file": "tiny.jpg"}})"},
        // The picture must stay inside the folder and be a JPEG.
        {"parent folder", R"({"k": {"box": [1, 2, 3, 4], "file": "../tiny.jpg"}})"},
        {"absolute path", R"({"k": {"box": [1, 2, 3, 4], "file": "/etc/hostname"}})"},
        {"not a jpeg", R"({"k": {"box": [1, 2, 3, 4], "file": "picture.png"}})"},
    };
    for (const auto& [what, index] : cases) {
        // Each case replaces the index in the same folder, so the lookup has to read it afresh on
        // each call.
        write("index.json", index);
        EXPECT_FALSE(load_imagery("k")) << what;
    }
    fs::remove(dir_ / "index.json");
    EXPECT_FALSE(load_imagery("k"));
}

TEST_F(ImageryFolder, EmptyOrUnsetFolder) {
    // The two indexes hold different keys, so the key that is found tells which folder was read.
    write("index.json", R"({"k": {"box": [1, 2, 3, 4], "file": "tiny.jpg"}})");
    write("data/build/imagery/index.json", R"({"d": {"box": [1, 2, 3, 4], "file": "tiny.jpg"}})");
    write("data/build/imagery/tiny.jpg", std::string("\xFF\xD8\xFF", 3));
    fs::path before = fs::current_path();
    fs::current_path(dir_);
    // Empty: the working directory itself.
    ::setenv("QV_IMAGERY", "", 1);
    EXPECT_TRUE(load_imagery("k"));
    EXPECT_FALSE(load_imagery("d"));
    // Unset: data/build/imagery under the working directory.
    ::unsetenv("QV_IMAGERY");
    EXPECT_FALSE(load_imagery("k"));
    EXPECT_TRUE(load_imagery("d"));
    // Restored before teardown deletes the folder, which would otherwise still be the working
    // directory.
    fs::current_path(before);
}
