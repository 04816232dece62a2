#pragma once
// A minimal blocking HTTP/1.1 client for tests of the development server.
#include <cstdint>
#include <map>
#include <string>

namespace qv::shell::testing {

struct HttpReply {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    // Why no HTTP answer came (status 0): the failing call and the OS's
    // message, or a connection closed before a complete head.
    std::string error;
};

// One request with "Connection: close"; Host is 127.0.0.1:port unless given.
HttpReply http(std::uint16_t port, const std::string& method, const std::string& target,
               const std::map<std::string, std::string>& headers = {}, const std::string& body = {});

}  // namespace qv::shell::testing
