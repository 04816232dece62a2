#pragma once
// The development HTTP front end (`quorvel --serve`): the assets and the same
// IPC on 127.0.0.1 only, every request carrying a random token. Pages get a
// first script that installs an HTTP bridge of the window's shape. Events
// (/__events) and the test endpoints (/__serve/ but the bridge script) need
// the token in the X-Qv-Token header and the server's exact Origin; the
// token cookie fetches assets only.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "qv/error.hpp"
#include "qv/shell/app.hpp"
#include "qv/shell/plugins.hpp"

namespace qv::shell {

class HttpServer {
public:
    // Listens on 127.0.0.1:port (0: a free port) with the token (empty: a fresh random one).
    static Result<std::unique_ptr<HttpServer>> start(App& app, std::uint16_t port, std::string token,
                                                     std::shared_ptr<ScriptedDialogs> dialogs);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    std::uint16_t port() const { return port_; }
    const std::string& token() const { return token_; }
    // http://127.0.0.1:PORT/?token=TOKEN
    std::string address() const;

    // How long a poll of /__events waits for an event, and how long a page
    // may go without polling before it is forgotten (tests shorten both).
    void set_poll_times(std::chrono::milliseconds poll, std::chrono::milliseconds idle);
    // Pages whose events are being kept.
    std::size_t polled_pages() const;

    struct Impl;

private:
    HttpServer() = default;
    std::unique_ptr<Impl> impl_;
    std::uint16_t port_ = 0;
    std::string token_;
};

// 32 random bytes as hexadecimal digits.
std::string random_token();

}  // namespace qv::shell
