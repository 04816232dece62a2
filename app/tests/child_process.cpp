#include "child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <stdexcept>

extern char** environ;

namespace qv::app::testing {

ChildProcess::ChildProcess(const std::vector<std::string>& args,
                           const std::vector<std::pair<std::string, std::string>>& env) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // Built before the fork: the child only calls async-signal-safe functions.
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (const auto& [k, v] : env) replaced = replaced || entry.starts_with(k + "=");
        if (!replaced) env_text.push_back(std::move(entry));
    }
    for (const auto& [k, v] : env) env_text.push_back(k + "=" + v);
    std::vector<char*> envp, argv;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> arg_text = args;
    for (auto& a : arg_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    in_ = in[1];
    out_ = out[0];
    ::signal(SIGPIPE, SIG_IGN);  // a killed child must not take the test with it
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) kill_hard();
    if (in_ >= 0) ::close(in_);
    if (out_ >= 0) ::close(out_);
}

bool ChildProcess::write_line(const std::string& line) {
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (auto nl = buffered_.find('\n'); nl != std::string::npos) {
            std::string line = buffered_.substr(0, nl);
            buffered_.erase(0, nl + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{out_, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        char buf[65536];
        const ssize_t n = ::read(out_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        buffered_.append(buf, static_cast<std::size_t>(n));
    }
}

void ChildProcess::kill_hard() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

int ChildProcess::stop() {
    if (pid_ <= 0) return -1;
    if (in_ >= 0) {
        ::close(in_);
        in_ = -1;
    }
    ::kill(pid_, SIGTERM);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
}

HeadlessChild::HeadlessChild(const std::filesystem::path& data_dir, const std::filesystem::path& free_pack,
                             const std::vector<std::pair<std::string, std::string>>& env)
    : child_({QUORVEL_PATH, "--headless", "--data-dir", data_dir.string(), "--free-pack", free_pack.string()}, env) {}

void HeadlessChild::send(const std::string& cmd, const Json& args) {
    child_.write_line(Json{{"id", next_id_++}, {"cmd", cmd}, {"args", args}}.dump());
}

Json HeadlessChild::reply(std::chrono::milliseconds limit) {
    auto line = child_.read_line(limit);
    if (!line) return Json{{"error", "no reply"}};
    return Json::parse(*line, nullptr, false);
}

ServeChild::ServeChild(const std::filesystem::path& data_dir, const std::filesystem::path& free_pack,
                       const std::vector<std::pair<std::string, std::string>>& env)
    : child_({QUORVEL_PATH, "--serve", "0", "--data-dir", data_dir.string(), "--free-pack", free_pack.string()}, env) {
    auto line = child_.read_line(std::chrono::seconds(60));
    static const std::regex kLine("serving http://127\\.0\\.0\\.1:([0-9]+)/\\?token=([0-9a-f]{64})");
    std::smatch m;
    if (!line || !std::regex_match(*line, m, kLine)) {
        throw std::runtime_error("quorvel --serve did not print its address: " + line.value_or("(nothing)"));
    }
    port_ = static_cast<std::uint16_t>(std::stoi(m[1]));
    token_ = m[2];
}

qv::shell::testing::HttpReply ServeChild::ipc(const std::string& command, const std::string& body,
                                              std::map<std::string, std::string> headers) const {
    headers.emplace("X-Qv-Token", token_);
    headers.emplace("Origin", origin());
    headers.emplace("Content-Type", "application/json");
    return qv::shell::testing::http(port_, "POST", "/__ipc/" + command, headers, body);
}

Json ServeChild::call(const std::string& command, const Json& args) const {
    auto r = ipc(command, args.dump());
    Json value = Json::parse(r.body, nullptr, false);
    if (r.status == 200) return value;
    if (r.status == 0) return Json{{"error", "no HTTP answer: " + r.error}};
    return Json{{"error", value.is_string() ? value : Json(r.body)}};
}

bool ServeChild::queue_dialog_answer(const Json& answer) const {
    auto r = qv::shell::testing::http(port_, "POST", "/__serve/dialog", {{"X-Qv-Token", token_}, {"Origin", origin()}},
                                      answer.dump());
    return r.status == 200;
}

}  // namespace qv::app::testing
