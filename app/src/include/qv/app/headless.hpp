#pragma once
// The command table without a window: one JSON request per input line, one
// JSON reply per output line, in request order.
#include <string>
#include <string_view>

#include "qv/app/command.hpp"
#include "qv/error.hpp"

namespace qv::app {

// {"cmd": name, "args": {...}} or {"cmd": name, "body_b64": "...", "headers": {...}}.
Result<CommandRequest> parse_request_line(std::string_view line);

// {"ok": value}, {"ok_b64": "..."} for raw bytes, or {"error": text}; one line.
std::string reply_line(const CommandReply& reply);

// quorvel --headless [--data-dir DIR] [--free-pack FILE]
int run_headless(int argc, char** argv);

}  // namespace qv::app
