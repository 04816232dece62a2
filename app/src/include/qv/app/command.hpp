#pragma once
// The command table's contract with the shell: a named request with a JSON
// or raw body, answered exactly once.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "qv/pack.hpp"
#include "qv/rows.hpp"

namespace qv::app {

struct AppState;
class AppHandle;  // what the shell lends to commands that need the application itself
class Runtime;    // worker pool for commands that run as tasks, with a blocking pool

struct CommandRequest {
    std::string name;
    std::variant<Json, Bytes> body;  // named arguments, or raw bytes
    std::vector<std::pair<std::string, std::string>> headers;
};

struct CommandReply {
    bool ok = false;
    Json value;                 // the success value, or the error message as a JSON string
    std::optional<Bytes> raw;   // a success sent as raw bytes (encode_aac)

    static CommandReply success(Json v) { return {true, std::move(v), std::nullopt}; }
    static CommandReply error(std::string message) { return {false, Json(std::move(message)), std::nullopt}; }
};

// Called exactly once; for a task, from a worker thread (the shell moves the
// reply to its own thread if it needs to).
using ReplyFn = std::function<void(CommandReply)>;

struct CommandContext {
    AppState& state;
    Runtime& runtime;
    AppHandle* app = nullptr;
};

// Returns false when no command has this name: the shell then answers
// "Command <name> not found".
bool dispatch_command(const CommandContext& ctx, CommandRequest request, ReplyFn reply);

}  // namespace qv::app
