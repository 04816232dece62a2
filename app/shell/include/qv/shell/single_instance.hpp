#pragma once
// One running instance per user: a lock file held with flock and a Unix
// socket beside it. A second start sends its arguments and working folder to
// the running one as one JSON line and ends; the running one accepts
// connections of its own user only (SO_PEERCRED).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qv/error.hpp"

namespace qv::shell {

using SecondStart = std::function<void(std::vector<std::string> args, std::string cwd)>;

class SingleInstance {
public:
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // $XDG_RUNTIME_DIR, else /tmp/quorvel-<uid> (created with mode 0700 and
    // refused when another user owns it or others may write in it).
    static Result<std::filesystem::path> default_dir();

    // The primary's handle, or null after the arguments were handed to the
    // running instance (the caller then exits 0).
    static Result<std::unique_ptr<SingleInstance>> acquire(const std::filesystem::path& dir,
                                                           const std::vector<std::string>& args,
                                                           const std::string& cwd);

    // Delivers each second start to on_second on the GLib main loop.
    void listen(SecondStart on_second);

private:
    SingleInstance(int lock_fd, int socket_fd, std::filesystem::path socket_path);
    int lock_fd_;
    int socket_fd_;
    std::filesystem::path socket_path_;
    unsigned source_ = 0;
    SecondStart on_second_;
};

}  // namespace qv::shell
