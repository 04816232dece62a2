#pragma once
// Starting a child program that holds only the descriptors it is given.
#include <sys/types.h>

#include <expected>
#include <string>
#include <vector>

namespace qv {

// Where one of a child's standard descriptors comes from.
struct ChildFd {
    enum class Kind { Inherit, Descriptor, File };
    Kind kind = Kind::Inherit;
    int fd = -1;       // Descriptor: one of ours, placed there
    std::string path;  // File: opened for the child with flags and mode
    int flags = 0;
    mode_t mode = 0;

    static ChildFd inherit() { return {}; }
    static ChildFd descriptor(int fd) { return {Kind::Descriptor, fd, {}, 0, 0}; }
    static ChildFd file(std::string path, int flags, mode_t mode = 0) {
        return {Kind::File, -1, std::move(path), flags, mode};
    }
};

// A child's descriptors 0, 1 and 2; by default the same as ours.
struct ChildStdio {
    ChildFd in, out, err;
};

// Starts the program argv[0] (a path: no search) with argv, and env as its
// environment (ours when null). The child gets descriptors 0, 1 and 2 as
// stdio says and no other: one another thread opens without close-on-exec at
// that moment (a connection being accepted) would otherwise stay open for as
// long as the child lives. The child's id, or the error number of the start.
std::expected<pid_t, int> spawn_child(const std::vector<std::string>& argv, const ChildStdio& stdio = {},
                                      const std::vector<std::string>* env = nullptr);

// Waits for a child to end (through interrupting signals); its wait status.
int wait_child(pid_t pid);

}  // namespace qv
