#include "qv/app/headless.hpp"

#include <condition_variable>
#include <deque>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "qv/app/base64.hpp"
#include "qv/app/runtime.hpp"
#include "qv/app/startup.hpp"

namespace fs = std::filesystem;

namespace qv::app {
namespace {

constexpr std::string_view kUsage = "usage: quorvel --headless [--data-dir DIR] [--free-pack FILE]";

std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

Error bad_request(std::string why) { return Error("invalid request: " + std::move(why)); }

// Replies leave in request order, whichever finishes first.
class OrderedPrinter {
public:
    explicit OrderedPrinter(std::ostream& out) : out_(out), thread_([this] { run(); }) {}
    ~OrderedPrinter() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        changed_.notify_one();
        thread_.join();
    }

    void push(std::future<CommandReply> reply) {
        {
            std::lock_guard lock(mutex_);
            pending_.push_back(std::move(reply));
        }
        changed_.notify_one();
    }

private:
    void run() {
        for (;;) {
            std::future<CommandReply> next;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return closed_ || !pending_.empty(); });
                if (pending_.empty()) return;
                next = std::move(pending_.front());
                pending_.pop_front();
            }
            out_ << reply_line(next.get()) << '\n' << std::flush;
        }
    }

    std::ostream& out_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::future<CommandReply>> pending_;
    bool closed_ = false;
    std::thread thread_;
};

struct Options {
    std::optional<fs::path> data_dir;
    std::optional<fs::path> free_pack;
};

Result<Options> parse_options(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--headless") continue;
        if (arg == "--data-dir" || arg == "--free-pack") {
            if (i + 1 >= argc) return fail(std::string(arg) + " needs a value", std::string(kUsage));
            (arg == "--data-dir" ? o.data_dir : o.free_pack) = fs::path(argv[++i]);
            continue;
        }
        return fail("unknown option " + std::string(arg), std::string(kUsage));
    }
    return o;
}

bool blank(std::string_view line) {
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

}  // namespace

Result<CommandRequest> parse_request_line(std::string_view line) {
    Json j;
    try {
        j = Json::parse(line);
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        // Drop the library's "[json.exception.parse_error.N] " tag.
        if (auto at = what.find("] "); what.starts_with("[json.exception") && at != std::string::npos) {
            what.erase(0, at + 2);
        }
        return std::unexpected(bad_request(what));
    }
    const auto shape = [] {
        return bad_request(R"(expected {"cmd": name, "args": {...}} or {"cmd": name, "body_b64": "...", "headers": {...}})");
    };
    if (!j.is_object()) return std::unexpected(shape());
    const auto cmd = j.find("cmd");
    if (cmd == j.end() || !cmd->is_string()) return std::unexpected(shape());

    CommandRequest request;
    request.name = cmd->get<std::string>();
    if (const auto b64 = j.find("body_b64"); b64 != j.end()) {
        if (j.contains("args")) return std::unexpected(bad_request("give either args or body_b64, not both"));
        auto bytes = b64->is_string() ? base64_decode(b64->get<std::string>()) : std::nullopt;
        if (!bytes) return std::unexpected(bad_request("body_b64 is not base64 text"));
        request.body = std::move(*bytes);
    } else if (const auto args = j.find("args"); args != j.end()) {
        request.body = *args;
    } else {
        request.body = Json::object();
    }
    if (const auto headers = j.find("headers"); headers != j.end()) {
        if (!headers->is_object()) return std::unexpected(bad_request("headers must be an object of texts"));
        for (const auto& [name, value] : headers->items()) {
            if (!value.is_string()) return std::unexpected(bad_request("headers must be an object of texts"));
            request.headers.emplace_back(name, value.get<std::string>());
        }
    }
    return request;
}

std::string reply_line(const CommandReply& reply) {
    if (!reply.ok) return dump(Json{{"error", reply.value}});
    if (reply.raw) return dump(Json{{"ok_b64", base64_encode(*reply.raw)}});
    return dump(Json{{"ok", reply.value}});
}

int run_headless(int argc, char** argv) {
    auto options = parse_options(argc, argv);
    if (!options) {
        std::cerr << "quorvel: " << options.error().describe() << std::endl;
        return 2;
    }
    fs::path data_dir;
    if (options->data_dir) {
        data_dir = *options->data_dir;
    } else {
        auto dir = default_data_dir();
        if (!dir) {
            std::cerr << "quorvel: " << dir.error().describe() << std::endl;
            return 1;
        }
        data_dir = *dir;
    }
    auto state = make_app_state(data_dir, options->free_pack ? options->free_pack : default_free_pack());
    if (!state) {
        std::cerr << "quorvel: cannot create the application-data folder " << data_dir.string() << ": "
                  << state.error().describe() << std::endl;
        return 1;
    }
    open_startup_pack(**state);

    Runtime runtime;
    const CommandContext ctx{**state, runtime, nullptr};
    {
        OrderedPrinter printer(std::cout);
        std::string line;
        while (std::getline(std::cin, line)) {
            if (blank(line)) continue;
            auto promise = std::make_shared<std::promise<CommandReply>>();
            printer.push(promise->get_future());
            auto request = parse_request_line(line);
            if (!request) {
                promise->set_value(CommandReply::error(request.error().message));
                continue;
            }
            const std::string name = request->name;
            const bool handled = dispatch_command(ctx, std::move(*request),
                                                  [promise](CommandReply reply) { promise->set_value(std::move(reply)); });
            if (!handled) promise->set_value(CommandReply::error("Command " + name + " not found"));
        }
    }
    return 0;
}

}  // namespace qv::app
