#pragma once
// The real program as a child process: quorvel --headless spoken to through
// its standard input and output, or quorvel --serve spoken to over HTTP.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "http_client.hpp"
#include "qv/rows.hpp"

namespace qv::app::testing {

class ChildProcess {
public:
    // args[0] is the program; env entries are added to (or replace) ours.
    ChildProcess(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0; }
    bool write_line(const std::string& line);
    // One line of its standard output, or nothing at the time limit or the end.
    std::optional<std::string> read_line(std::chrono::milliseconds limit);
    void kill_hard();  // SIGKILL, then reaped
    int stop();        // closes its input, SIGTERM, reaped; the wait status

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string buffered_;
};

// quorvel --headless: one request line in, one reply line out.
class HeadlessChild {
public:
    HeadlessChild(const std::filesystem::path& data_dir, const std::filesystem::path& free_pack,
                  const std::vector<std::pair<std::string, std::string>>& env = {});
    void send(const std::string& cmd, const Json& args);
    // The reply to the oldest request not answered yet: {"ok": ...} or {"error": ...}.
    Json reply(std::chrono::milliseconds limit = std::chrono::seconds(120));
    Json call(const std::string& cmd, const Json& args = Json::object()) {
        send(cmd, args);
        return reply();
    }
    ChildProcess& process() { return child_; }

private:
    ChildProcess child_;
    int next_id_ = 1;
};

// quorvel --serve 0: the port and token it printed, and IPC calls as the
// page makes them (token header, same origin).
class ServeChild {
public:
    ServeChild(const std::filesystem::path& data_dir, const std::filesystem::path& free_pack,
               const std::vector<std::pair<std::string, std::string>>& env = {});
    std::uint16_t port() const { return port_; }
    const std::string& token() const { return token_; }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    qv::shell::testing::HttpReply ipc(const std::string& command, const std::string& body = "{}",
                                      std::map<std::string, std::string> headers = {}) const;
    // Success answers the JSON value; an error answers {"error": text}.
    Json call(const std::string& command, const Json& args = Json::object()) const;
    // The answer the next save dialog gives, as a test sets it.
    bool queue_dialog_answer(const Json& answer) const;
    ChildProcess& process() { return child_; }

private:
    ChildProcess child_;
    std::uint16_t port_ = 0;
    std::string token_;
};

}  // namespace qv::app::testing
