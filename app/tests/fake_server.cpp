#include "fake_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace qv::app::testing {

FakeServer::FakeServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        throw std::runtime_error("fake server: cannot listen on loopback");
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
}

FakeServer::~FakeServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

void FakeServer::answer(const std::string& target, FakeAnswer a) {
    std::lock_guard lock(mutex_);
    answers_[target] = std::move(a);
}

std::vector<SeenRequest> FakeServer::seen() {
    std::lock_guard lock(mutex_);
    return seen_;
}

void FakeServer::serve() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) break;
            request.append(buf, static_cast<std::size_t>(n));
        }
        SeenRequest seen;
        if (auto sp = request.find(' '); sp != std::string::npos) {
            seen.target = request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
        }
        if (auto ua = request.find("\r\nUser-Agent: "); ua != std::string::npos) {
            ua += 14;
            seen.user_agent = request.substr(ua, request.find("\r\n", ua) - ua);
        }
        FakeAnswer a{404, "Not Found", "no such thing"};
        {
            std::lock_guard lock(mutex_);
            if (auto it = answers_.find(seen.target); it != answers_.end()) a = it->second;
            seen_.push_back(seen);
        }
        const std::string head = "HTTP/1.1 " + std::to_string(a.status) + " " + a.reason +
                                 "\r\nContent-Length: " + std::to_string(a.body.size()) +
                                 "\r\nConnection: close\r\n\r\n";
        // MSG_NOSIGNAL: a client killed mid-answer must not take the test along.
        auto send_all = [&](const char* data, std::size_t size) {
            std::size_t off = 0;
            while (off < size && !stop_) {
                ssize_t n = ::send(fd, data + off, size - off, MSG_NOSIGNAL);
                if (n <= 0) return false;
                off += static_cast<std::size_t>(n);
            }
            return off == size;
        };
        if (send_all(head.data(), head.size())) {
            const std::size_t piece = a.piece > 0 ? a.piece : std::max<std::size_t>(a.body.size(), 1);
            for (std::size_t at = 0; at < a.body.size() && !stop_; at += piece) {
                const std::size_t n = std::min(piece, a.body.size() - at);
                if (!send_all(a.body.data() + at, n)) break;
                sent_ += n;
                if (a.pause_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(a.pause_ms));
            }
        }
        ::close(fd);
    }
}

}  // namespace qv::app::testing
