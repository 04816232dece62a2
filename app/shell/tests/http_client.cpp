#include "http_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

namespace qv::shell::testing {

HttpReply http(std::uint16_t port, const std::string& method, const std::string& target,
               const std::map<std::string, std::string>& headers, const std::string& body) {
    HttpReply reply;
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        reply.error = std::string("connect: ") + std::strerror(errno);
        ::close(fd);
        return reply;
    }
    std::ostringstream req;
    req << method << " " << target << " HTTP/1.1\r\n";
    if (!headers.contains("Host")) req << "Host: 127.0.0.1:" << port << "\r\n";
    for (const auto& [k, v] : headers) req << k << ": " << v << "\r\n";
    req << "Content-Length: " << body.size() << "\r\nConnection: close\r\n\r\n" << body;
    const std::string out = req.str();
    for (std::size_t sent = 0; sent < out.size();) {
        auto n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            reply.error = std::string("send: ") + std::strerror(errno);
            break;
        }
        sent += static_cast<std::size_t>(n);
    }
    std::string in;
    char buf[8192];
    ssize_t n = 0;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) in.append(buf, static_cast<std::size_t>(n));
    if (n < 0 && reply.error.empty()) reply.error = std::string("recv: ") + std::strerror(errno);
    ::close(fd);
    auto head_end = in.find("\r\n\r\n");
    if (head_end == std::string::npos) {
        if (reply.error.empty()) {
            reply.error = "the connection closed after " + std::to_string(in.size()) + " bytes without an HTTP answer";
        }
        return reply;
    }
    std::istringstream head(in.substr(0, head_end));
    std::string line;
    std::getline(head, line);
    reply.status = std::atoi(line.substr(line.find(' ') + 1).c_str());
    while (std::getline(head, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        reply.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
    }
    std::string rest = in.substr(head_end + 4);
    if (reply.headers["transfer-encoding"] == "chunked") {
        std::size_t at = 0;
        while (at < rest.size()) {
            auto eol = rest.find("\r\n", at);
            if (eol == std::string::npos) break;
            std::size_t len = std::stoul(rest.substr(at, eol - at), nullptr, 16);
            if (len == 0) break;
            reply.body += rest.substr(eol + 2, len);
            at = eol + 2 + len + 2;
        }
    } else {
        reply.body = rest;
    }
    return reply;
}

}  // namespace qv::shell::testing
