#include "qv/process.hpp"

#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace qv {
namespace {

std::vector<char*> pointers(const std::vector<std::string>& texts) {
    std::vector<char*> out;
    out.reserve(texts.size() + 1);
    for (const auto& t : texts) out.push_back(const_cast<char*>(t.c_str()));
    out.push_back(nullptr);
    return out;
}

int place(posix_spawn_file_actions_t& actions, const ChildFd& from, int target) {
    switch (from.kind) {
        case ChildFd::Kind::Inherit:
            return 0;
        case ChildFd::Kind::Descriptor:
            return posix_spawn_file_actions_adddup2(&actions, from.fd, target);
        case ChildFd::Kind::File:
            return posix_spawn_file_actions_addopen(&actions, target, from.path.c_str(), from.flags, from.mode);
    }
    return EINVAL;
}

}  // namespace

std::expected<pid_t, int> spawn_child(const std::vector<std::string>& argv, const ChildStdio& stdio,
                                      const std::vector<std::string>* env) {
    if (argv.empty()) return std::unexpected(EINVAL);
    posix_spawn_file_actions_t actions;
    if (int rc = posix_spawn_file_actions_init(&actions); rc != 0) return std::unexpected(rc);
    int rc = place(actions, stdio.in, 0);
    if (rc == 0) rc = place(actions, stdio.out, 1);
    if (rc == 0) rc = place(actions, stdio.err, 2);
    if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    if (rc == 0) {
        auto args = pointers(argv);
        std::vector<char*> envp;
        if (env) envp = pointers(*env);
        rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env ? envp.data() : environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return std::unexpected(rc);
    return pid;
}

int wait_child(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace qv
