#include "qv/shell/single_instance.hpp"

#include <fcntl.h>
#include <glib-unix.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "qv/rows.hpp"

namespace fs = std::filesystem;

namespace qv::shell {
namespace {

constexpr std::size_t kMaxMessage = std::size_t{1} << 20;

std::string os_error(const std::string& what) { return what + ": " + std::strerror(errno); }

Result<sockaddr_un> socket_address(const fs::path& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.native().size() >= sizeof addr.sun_path) return fail("the socket path is too long: " + path.string());
    std::memcpy(addr.sun_path, path.c_str(), path.native().size() + 1);
    return addr;
}

bool write_all(int fd, const std::string& data) {
    std::size_t off = 0;
    while (off < data.size()) {
        ssize_t n = ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        off += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads one line, giving up after a second or at the size limit.
std::string read_line(int fd) {
    std::string data;
    char buf[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (data.find('\n') == std::string::npos && data.size() < kMaxMessage) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return {};
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    auto nl = data.find('\n');
    return nl == std::string::npos ? std::string() : data.substr(0, nl);
}

}  // namespace

SingleInstance::SingleInstance(int lock_fd, int socket_fd, fs::path socket_path)
    : lock_fd_(lock_fd), socket_fd_(socket_fd), socket_path_(std::move(socket_path)) {}

SingleInstance::~SingleInstance() {
    if (source_ != 0) g_source_remove(source_);
    ::close(socket_fd_);
    ::unlink(socket_path_.c_str());
    ::close(lock_fd_);  // releases the lock
}

Result<fs::path> SingleInstance::default_dir() {
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run != nullptr && run[0] == '/') return fs::path(run);
    fs::path dir = "/tmp/quorvel-" + std::to_string(::getuid());
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return fail(os_error("cannot create " + dir.string()));
    struct stat st{};
    if (::lstat(dir.c_str(), &st) != 0) return fail(os_error("cannot read " + dir.string()));
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
        return fail(dir.string() + " is not a private folder of this user");
    }
    return dir;
}

Result<std::unique_ptr<SingleInstance>> SingleInstance::acquire(const fs::path& dir,
                                                                const std::vector<std::string>& args,
                                                                const std::string& cwd) {
    const fs::path lock_path = dir / "quorvel.lock";
    const fs::path socket_path = dir / "quorvel.sock";
    auto addr = socket_address(socket_path);
    if (!addr) return std::unexpected(addr.error());

    int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_fd < 0) return fail(os_error("cannot open " + lock_path.string()));
    if (::flock(lock_fd, LOCK_EX | LOCK_NB) == 0) {
        // The first instance: a socket left by a crashed run goes.
        ::unlink(socket_path.c_str());
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0 ||
            ::listen(fd, 8) != 0) {
            auto error = os_error("cannot listen on " + socket_path.string());
            if (fd >= 0) ::close(fd);
            ::close(lock_fd);
            return fail(error);
        }
        return std::unique_ptr<SingleInstance>(new SingleInstance(lock_fd, fd, socket_path));
    }
    const int lock_errno = errno;
    ::close(lock_fd);
    if (lock_errno != EWOULDBLOCK) {
        errno = lock_errno;
        return fail(os_error("cannot lock " + lock_path.string()));
    }

    // Another instance runs: hand it the arguments. It may still be starting
    // and not listen yet, so try for a while.
    const std::string line = Json{{"args", args}, {"cwd", cwd}}.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    for (int attempt = 0; attempt < 50; ++attempt) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return fail(os_error("cannot create a socket"));
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) == 0) {
            const bool sent = write_all(fd, line);
            ::close(fd);
            if (!sent) return fail(os_error("cannot reach the running instance"));
            return std::unique_ptr<SingleInstance>();
        }
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return fail(os_error("another instance holds " + lock_path.string() + " but does not answer"));
}

void SingleInstance::listen(SecondStart on_second) {
    on_second_ = std::move(on_second);
    source_ = g_unix_fd_add(
        socket_fd_, G_IO_IN,
        [](gint listener, GIOCondition, gpointer data) -> gboolean {
            auto* self = static_cast<SingleInstance*>(data);
            int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return G_SOURCE_CONTINUE;
            ucred cred{};
            socklen_t len = sizeof cred;
            const bool same_user =
                ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
            std::string line = same_user ? read_line(fd) : std::string();
            ::close(fd);
            if (line.empty()) return G_SOURCE_CONTINUE;
            Json message = Json::parse(line, nullptr, false);
            if (!message.is_object() || !message["args"].is_array()) return G_SOURCE_CONTINUE;
            std::vector<std::string> args;
            for (const auto& a : message["args"]) {
                if (!a.is_string()) return G_SOURCE_CONTINUE;
                args.push_back(a.get<std::string>());
            }
            const std::string cwd = message["cwd"].is_string() ? message["cwd"].get<std::string>() : std::string();
            if (self->on_second_) self->on_second_(std::move(args), cwd);
            return G_SOURCE_CONTINUE;
        },
        this);
}

}  // namespace qv::shell
