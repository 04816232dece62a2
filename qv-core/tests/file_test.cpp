// Whole-file reads and the crash-safe write's leftovers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <vector>

#include "qv/file.hpp"

namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path path = fs::temp_directory_path() / ("qv-file-test-" + std::to_string(std::random_device{}()));
    Folder() { fs::create_directories(path); }
    ~Folder() { fs::remove_all(path); }
};

void touch(const fs::path& p) { std::ofstream(p) << "x"; }

TEST(ReadFile, RefusesWhatIsNoRegularFile) {
    Folder dir;
    ASSERT_EQ(::mkfifo((dir.path / "pipe").c_str(), 0600), 0);
    // Without a writer an ordinary open of the pipe would wait forever.
    EXPECT_EQ(qv::read_file(dir.path / "pipe").error().message, "not a regular file");
    EXPECT_EQ(qv::read_file("/dev/zero").error().message, "not a regular file");
    EXPECT_EQ(qv::read_file(dir.path).error().message, "Is a directory");
    touch(dir.path / "f");
    EXPECT_EQ(qv::read_file(dir.path / "f").value(), (qv::Bytes{'x'}));
}

TEST(WriteFileAtomic, LeftoversOfDeadWritersAreRemovedOthersKept) {
    Folder dir;
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const std::string self = std::to_string(::getpid());
    const std::string gone = std::to_string(dead);
    const std::vector<std::string> names = {
        "a.pdf.tmp-" + gone + "-7",  // its writer is gone
        "a.pdf.tmp-" + self + "-8",  // a write of this process, under way
        "a.pdf.tmp-1-9",             // a live process's
        "a.pdf.tmp-x-1",           "a.pdf.tmp-" + gone, "b.pdf.tmp-" + gone + "-1", "a.pdf"};
    for (const auto& name : names) touch(dir.path / name);
    qv::remove_abandoned_temp_files(dir.path / "a.pdf");
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"a.pdf.tmp-" + self + "-8", "a.pdf.tmp-1-9", "a.pdf.tmp-x-1",
                                           "a.pdf.tmp-" + gone, "b.pdf.tmp-" + gone + "-1", "a.pdf"}));

    ASSERT_TRUE(qv::write_file_atomic(dir.path / "a.pdf", qv::Bytes{'y'}));
    std::ifstream in(dir.path / "a.pdf");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "y");
}

}  // namespace
