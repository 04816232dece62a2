#pragma once
// The IPC bridge the shell puts on the page's global object before any page
// script runs: window.__QUORVEL__ = {invoke, listen, emit, emitTo, ipc}.
// Its presence is what puts the interface in desktop mode.
#include <string>

namespace qv::shell {

// For the window: fetch to ipc://localhost/<command>; readiness through the
// "qvReady" script message.
std::string window_bridge_script();

// For pages served over HTTP by `quorvel --serve`: fetch to
// /__ipc/<command> with the token from the page's address; events by polling
// /__events.
std::string http_bridge_script();

}  // namespace qv::shell
