#pragma once
// The table behind dispatch_command, and the argument decoding its entries
// share. Later commands add entries here.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "qv/app/command.hpp"
#include "qv/error.hpp"

namespace qv::app {

enum class RunMode { AtOnce, Task };

// Decodes the request's arguments, runs the command and builds its reply.
using CommandBody = std::function<CommandReply(const CommandContext&, const CommandRequest&)>;

struct CommandEntry {
    RunMode run = RunMode::AtOnce;
    CommandBody body;
};

using CommandTable = std::map<std::string, CommandEntry, std::less<>>;

const CommandTable& command_table();

// dispatch_command over another table.
bool dispatch_with(const CommandTable& table, const CommandContext& ctx, CommandRequest request, ReplyFn reply);

// A named argument from the request's JSON body, with the shell's texts for a
// missing key or a value of the wrong type.
Result<std::string> string_arg(const CommandRequest& request, std::string_view key);
Result<std::uint16_t> u16_arg(const CommandRequest& request, std::string_view key);

// The reply for a body's result.
CommandReply reply_of(Result<Json> result);

}  // namespace qv::app
