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

private:
    void serve();
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::map<std::string, FakeAnswer> answers_;
    std::vector<SeenRequest> seen_;
    std::thread thread_;
};

}  // namespace qv::app::testing
