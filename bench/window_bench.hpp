#pragma once
// What the real-window benchmarks share: the program's window over the free
// pack, page scripts run in it, and the line that prints a summary of times.
#include <optional>
#include <string>
#include <vector>

#include "qv/rows.hpp"

namespace qv::bench {

// Runs each script in the window in turn and answers each one's "ok" value;
// prints why to standard error and answers nothing when the free pack is
// missing or a script failed. A non-empty shot saves the window's picture.
std::optional<std::vector<Json>> run_window_scripts(const std::string& name, const std::vector<std::string>& scripts,
                                                    const std::string& shot);

// "median M ms, p95 P ms, max X ms (n=N)" of a summary the page made.
std::string stats_line(const Json& s);

}  // namespace qv::bench
