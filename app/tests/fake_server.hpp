#pragma once
// A one-thread HTTP server on 127.0.0.1 for client tests: each request gets
// the answer the test set for its path (404 otherwise) and is recorded.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv::app::testing {

struct FakeAnswer {
    int status = 200;
    std::string reason = "OK";
    std::string body;
    // A slow answer: the body in pieces of this many bytes, with a pause
    // after each (0: all at once).
    std::size_t piece = 0;
    int pause_ms = 0;
};

struct SeenRequest {
    std::string target;
    std::string user_agent;
};

class FakeServer {
public:
    FakeServer();
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void answer(const std::string& target, FakeAnswer a);
    std::vector<SeenRequest> seen();
    // Body bytes sent so far, over all answers.
    std::size_t body_bytes_sent() const { return sent_; }

private:
    void serve();
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> sent_{0};
    std::mutex mutex_;
    std::map<std::string, FakeAnswer> answers_;
    std::vector<SeenRequest> seen_;
    std::thread thread_;
};

}  // namespace qv::app::testing
