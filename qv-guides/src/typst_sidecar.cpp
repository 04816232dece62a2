#include "typst_sidecar.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "qv/guides/resources.hpp"
#include "qv/process.hpp"

extern char** environ;

namespace qv::guides::detail {
namespace {

using nlohmann::json;

std::string os_text(int err) { return std::strerror(err); }

std::filesystem::path executable_dir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

std::optional<std::filesystem::path> find_node() {
    if (const char* node = std::getenv("QV_NODE"); node && *node) return std::filesystem::path(node);
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        auto colon = dirs.find(':');
        std::string_view dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        if (dir.empty() || dir.front() != '/') continue;  // never a relative PATH entry
        auto candidate = std::filesystem::path(dir) / "node";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// A length-prefixed message: u32 total, u32 header length, JSON header, blobs.
void put_u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

std::uint32_t get_u32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}


class Sidecar {
public:
    ~Sidecar() { stop(); }

    void set_dir(std::filesystem::path dir) {
        std::lock_guard lock(mutex_);
        dir_ = std::move(dir);
    }

    Result<SidecarReply> render(std::string_view main, const std::vector<const VirtualFile*>& files,
                                std::string_view query, bool pdf) {
        std::lock_guard lock(mutex_);
        json header = {{"op", "render"}, {"main", main.size()}, {"files", json::array()}};
        if (!query.empty()) header["query"] = query;
        if (!pdf) header["pdf"] = false;
        std::vector<ByteView> blobs{ByteView(reinterpret_cast<const unsigned char*>(main.data()), main.size())};
        for (const VirtualFile* f : files) {
            header["files"].push_back(json::array({f->name, f->bytes.size()}));
            blobs.emplace_back(f->bytes);
        }
        // One retry: a helper that died since the last call (or during this
        // one) is replaced once; a second failure is reported.
        Error last;
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (pid_ <= 0) {
                if (auto started = start(); !started) return std::unexpected(started.error());
            }
            auto reply = exchange(header, blobs);
            if (reply) return finish(std::move(*reply));
            last = reply.error();
            stop();
        }
        return fail("typesetting failed: the typesetting helper stopped", last.message);
    }

    Result<bool> warm() {
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (!lock.owns_lock()) return false;
        if (pid_ > 0) {
            if (::waitpid(pid_, nullptr, WNOHANG) == 0) return false;  // running
            stop();                                                 // gone since its last answer
        }
        if (auto started = start(); !started) return std::unexpected(started.error());
        const std::string_view doc = warm_up_document();
        json header = {{"op", "render"}, {"main", doc.size()}, {"files", json::array()}};
        std::vector<ByteView> blobs{ByteView(reinterpret_cast<const unsigned char*>(doc.data()), doc.size())};
        auto reply = exchange(header, blobs);
        if (!reply) {
            stop();
            return fail("typesetting failed: the typesetting helper stopped", reply.error().message);
        }
        auto done = finish(std::move(*reply));
        if (!done) return std::unexpected(done.error());
        if (!done->ok) return fail(done->error);
        return true;
    }

private:
    struct Raw {
        json header;
        Bytes blobs;
    };

    std::filesystem::path dir() const {
        if (!dir_.empty()) return dir_;
        if (const char* env = std::getenv("QV_TYPST_SIDECAR"); env && *env) return env;
        return executable_dir() / "resources" / "typst-sidecar";
    }

    Result<void> start() {
        auto script = dir() / "sidecar.mjs";
        if (::access(script.c_str(), R_OK) != 0) {
            return fail("typesetting failed: the typesetting helper is missing", script.string() + ": " + os_text(errno));
        }
        auto node = find_node();
        if (!node) return fail("typesetting failed: Node.js (node) is not installed");

        // Two socket pairs: requests on the helper's standard input, answers on
        // its standard output. Separate descriptions keep its output blocking
        // (Node makes its input non-blocking). Sockets, not pipes, so a write
        // to a helper that died fails with EPIPE instead of raising SIGPIPE.
        int in_fds[2], out_fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in_fds) != 0) {
            return fail("typesetting failed: cannot start the typesetting helper", os_text(errno));
        }
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, out_fds) != 0) {
            int err = errno;
            ::close(in_fds[0]);
            ::close(in_fds[1]);
            return fail("typesetting failed: cannot start the typesetting helper", os_text(err));
        }
        // Room for a whole document in flight, so neither side waits on the
        // other for every slice (the kernel caps this at its own maximum).
        int room = 8 << 20;
        for (int fd : {in_fds[0], in_fds[1], out_fds[0], out_fds[1]}) {
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
        }
        ::shutdown(in_fds[0], SHUT_RD);
        ::shutdown(out_fds[0], SHUT_WR);
        // The engine's clock reads the local zone: run it in UTC.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            if (!std::string_view(*e).starts_with("TZ=")) env.emplace_back(*e);
        }
        env.emplace_back("TZ=UTC");
        const std::string node_s = node->string();
        // Its standard error stays ours, for its diagnostics.
        auto spawned = spawn_child({node_s, script.string()},
                                   {ChildFd::descriptor(in_fds[1]), ChildFd::descriptor(out_fds[1]), ChildFd::inherit()},
                                   &env);
        ::close(in_fds[1]);
        ::close(out_fds[1]);
        if (!spawned) {
            ::close(in_fds[0]);
            ::close(out_fds[0]);
            return fail("typesetting failed: cannot start the typesetting helper",
                        node_s + ": " + os_text(spawned.error()));
        }
        pid_ = *spawned;
        write_fd_ = in_fds[0];
        read_fd_ = out_fds[0];

        // Hand it the fixed part of every world once: fonts, brand kit, pictures.
        json header = {{"op", "init"}, {"fonts", json::array()}, {"sources", json::array()}, {"files", json::array()}};
        std::vector<ByteView> blobs;
        for (ByteView font : embedded_fonts()) {
            header["fonts"].push_back(font.size());
            blobs.push_back(font);
        }
        std::string_view atlas = atlas_source();
        header["sources"].push_back(json::array({"atlas.typ", atlas.size()}));
        blobs.emplace_back(reinterpret_cast<const unsigned char*>(atlas.data()), atlas.size());
        for (const EmbeddedFile& f : fixed_files()) {
            header["files"].push_back(json::array({f.name, f.bytes.size()}));
            blobs.push_back(f.bytes);
        }
        auto reply = exchange(header, blobs);
        if (!reply || !reply->header.value("ok", false)) {
            std::string why = reply ? reply->header.value("error", std::string()) : reply.error().message;
            stop();
            return fail("typesetting failed: the typesetting helper did not start", why);
        }
        return {};
    }

    void stop() {
        for (int* fd : {&write_fd_, &read_fd_}) {
            if (*fd >= 0) ::close(*fd);
            *fd = -1;
        }
        if (pid_ > 0) {
            // Closing its input ends the helper; one that does not go is killed.
            for (int i = 0; i < 50; ++i) {
                if (::waitpid(pid_, nullptr, WNOHANG) != 0) {
                    pid_ = -1;
                    return;
                }
                ::usleep(2000);
            }
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

    Result<void> write_all(const void* data, std::size_t size) {
        auto p = static_cast<const unsigned char*>(data);
        while (size > 0) {
            ssize_t n = ::send(write_fd_, p, size, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR) continue;
                return fail(os_text(errno));
            }
            p += n;
            size -= static_cast<std::size_t>(n);
        }
        return {};
    }

    Result<void> read_all(unsigned char* p, std::size_t size) {
        while (size > 0) {
            ssize_t n = ::recv(read_fd_, p, size, 0);
            if (n < 0) {
                if (errno == EINTR) continue;
                return fail(os_text(errno));
            }
            if (n == 0) return fail("the helper closed its output");
            p += n;
            size -= static_cast<std::size_t>(n);
        }
        return {};
    }

    Result<Raw> exchange(const json& header, const std::vector<ByteView>& blobs) {
        std::string head = header.dump();
        std::uint64_t total = 4 + head.size();
        for (ByteView b : blobs) total += b.size();
        if (total > 0xffffffffULL) return fail("the document world is larger than 4 GiB");
        std::string prefix;
        put_u32(prefix, static_cast<std::uint32_t>(total));
        put_u32(prefix, static_cast<std::uint32_t>(head.size()));
        prefix += head;
        if (auto w = write_all(prefix.data(), prefix.size()); !w) return std::unexpected(w.error());
        for (ByteView b : blobs) {
            if (auto w = write_all(b.data(), b.size()); !w) return std::unexpected(w.error());
        }

        unsigned char lens[8];
        if (auto r = read_all(lens, 8); !r) return std::unexpected(r.error());
        std::uint32_t total_in = get_u32(lens), head_len = get_u32(lens + 4);
        if (total_in < 4 || head_len > total_in - 4) return fail("malformed answer from the helper");
        std::string head_in(head_len, '\0');
        if (auto r = read_all(reinterpret_cast<unsigned char*>(head_in.data()), head_len); !r) {
            return std::unexpected(r.error());
        }
        Raw raw;
        raw.header = json::parse(head_in, nullptr, false);
        if (!raw.header.is_object()) return fail("malformed answer from the helper");
        raw.blobs.resize(total_in - 4 - head_len);
        if (auto r = read_all(raw.blobs.data(), raw.blobs.size()); !r) return std::unexpected(r.error());
        return raw;
    }

    Result<SidecarReply> finish(Raw raw) {
        SidecarReply reply;
        reply.ok = raw.header.value("ok", false);
        reply.error = raw.header.value("error", std::string());
        reply.pages = raw.header.value("pages", std::uint64_t{0});
        reply.engine_ms = raw.header.value("engine_ms", 0.0);
        reply.world_ms = raw.header.value("world_ms", 0.0);
        reply.after_ms = raw.header.value("after_ms", 0.0);
        reply.query = raw.header.value("query", std::string());
        if (reply.ok) {
            if (raw.header.value("pdf", std::uint64_t{0}) != raw.blobs.size()) {
                stop();
                return fail("typesetting failed: malformed answer from the typesetting helper");
            }
            reply.pdf = std::move(raw.blobs);
        }
        // A helper that grew too large (or broke) has said so and is leaving.
        if (raw.header.value("retire", false)) stop();
        return reply;
    }

    std::mutex mutex_;
    std::filesystem::path dir_;
    pid_t pid_ = -1;
    int write_fd_ = -1;
    int read_fd_ = -1;
};

Sidecar& sidecar(std::size_t engine = 0) {
    static Sidecar instances[kMaxEngines];
    return instances[engine];
}

}  // namespace

std::string_view warm_up_document() {
    // Text in each face, a grid, a picture, an outline and the PDF export:
    // the paths every document takes, so the engine's code is compiled
    // and the fonts are read before a user waits on them.
    static constexpr std::string_view doc = R"(#import "atlas.typ": *
#set page(width: 5in, height: 4in, margin: 0.3in)
#set text(font: serif, size: 9pt, lang: "en")
= Warm-up
#for f in (serif, cond, mono) { text(font: f)[Quorvel 0123 · #strong[bold] #emph[italic]]; linebreak() }
#text(font: cond, weight: "semibold")[Semibold] #text(font: cond, weight: "bold")[Bold] #text(font: mono, weight: "medium")[Medium]
#grid(columns: 6, gutter: 3pt, ..range(18).map(i => box(fill: luma(220), inset: 2pt)[#i]))
#image("mark.svg", width: 0.5in)
#outline()
)";
    return doc;
}

Result<SidecarReply> sidecar_render(std::string_view main, const std::vector<const VirtualFile*>& files,
                                    std::size_t engine, std::string_view query, bool pdf) {
    if (engine >= kMaxEngines) return fail("typesetting failed: no typesetting engine " + std::to_string(engine));
    return sidecar(engine).render(main, files, query, pdf);
}

Result<bool> sidecar_warm(std::size_t engine) {
    if (engine >= kMaxEngines) return fail("typesetting failed: no typesetting engine " + std::to_string(engine));
    return sidecar(engine).warm();
}

void set_sidecar_dir(std::filesystem::path dir) {
    for (std::size_t e = 0; e < kMaxEngines; ++e) sidecar(e).set_dir(dir);
}

}  // namespace qv::guides::detail
