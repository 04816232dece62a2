// Children hold only the descriptors they are given.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "qv/process.hpp"

namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path path = fs::temp_directory_path() / ("qv-process-test-" + std::to_string(std::random_device{}()));
    Folder() { fs::create_directories(path); }
    ~Folder() { fs::remove_all(path); }
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SpawnChild, TheChildHoldsItsThreeDescriptorsAndNoOther) {
    int feed[2], back[2];
    ASSERT_EQ(::pipe2(feed, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(back, O_CLOEXEC), 0);
    // As a descriptor another thread has just opened: close-on-exec is off.
    const int stray = ::dup(feed[1]);
    ASSERT_GE(stray, 3);
    auto pid = qv::spawn_child({"/bin/cat"}, {qv::ChildFd::descriptor(feed[0]), qv::ChildFd::descriptor(back[1]),
                                              qv::ChildFd::inherit()});
    ::close(feed[0]);
    ::close(back[1]);
    ::close(stray);
    ASSERT_TRUE(pid) << std::strerror(pid.error());
    // A line through cat: it has started and now waits on its input.
    ASSERT_EQ(::write(feed[1], "x\n", 2), 2);
    char echo[2] = {};
    ASSERT_EQ(::read(back[0], echo, 2), 2);
    const fs::path fds = "/proc/" + std::to_string(*pid) + "/fd";
    std::set<std::string> held;
    for (const auto& e : fs::directory_iterator(fds)) held.insert(e.path().filename().string());
    EXPECT_EQ(held, (std::set<std::string>{"0", "1", "2"}));
    EXPECT_EQ(fs::read_symlink(fds / "0"), fs::read_symlink("/proc/self/fd/" + std::to_string(feed[1])));
    EXPECT_EQ(fs::read_symlink(fds / "1"), fs::read_symlink("/proc/self/fd/" + std::to_string(back[0])));
    EXPECT_EQ(fs::read_symlink(fds / "2"), fs::read_symlink("/proc/self/fd/2"));
    // Stopped, not left to read to the end: a copy of feed's writing end that
    // went along would keep it waiting.
    ::kill(*pid, SIGKILL);
    qv::wait_child(*pid);
    ::close(feed[1]);
    ::close(back[0]);
}

TEST(SpawnChild, FilesAreOpenedForTheChildInTheEnvironmentGiven) {
    Folder dir;
    const std::vector<std::string> env = {"QV_WORD=given"};
    auto pid = qv::spawn_child({"/bin/sh", "-c", "echo \"out $QV_WORD\"; echo err >&2"},
                               {qv::ChildFd::file("/dev/null", O_RDONLY),
                                qv::ChildFd::file((dir.path / "out").string(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                                qv::ChildFd::file((dir.path / "err").string(), O_WRONLY | O_CREAT | O_TRUNC, 0600)},
                               &env);
    ASSERT_TRUE(pid) << std::strerror(pid.error());
    const int status = qv::wait_child(*pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(slurp(dir.path / "out"), "out given\n");
    EXPECT_EQ(slurp(dir.path / "err"), "err\n");
    EXPECT_EQ(fs::status(dir.path / "err").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(SpawnChild, AProgramThatCannotStartIsItsErrorNumber) {
    Folder dir;
    auto missing = qv::spawn_child({(dir.path / "missing").string()});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), ENOENT);
    // A file the child cannot open fails the start, not the child.
    auto unopenable = qv::spawn_child({"/bin/true"}, {{}, qv::ChildFd::file((dir.path / "no" / "such").string(), O_WRONLY), {}});
    ASSERT_FALSE(unopenable);
    EXPECT_EQ(unopenable.error(), ENOENT);
    EXPECT_FALSE(qv::spawn_child({}));
}

}  // namespace
