#pragma once
// Runs the real window on a test asset table and evaluates scripts in its
// page, one after the other, once the page has loaded. Needs a display.
#include <functional>
#include <string>
#include <vector>

#include "qv/rows.hpp"
#include "qv/shell/window.hpp"

namespace qv::shell::testing {

// Each body is the body of an async function; its value comes back as
// {"ok": value} or {"error": text}.
std::vector<Json> run_in_page(App& app, const std::vector<std::string>& bodies,
                              const std::function<void(Window&)>& on_open = nullptr,
                              const SetupHook& setup = nullptr,
                              const std::function<void(Window&)>& before_close = nullptr);

// The page's pixels as a PNG file.
bool save_snapshot(Window& window, const std::string& png_path);

}  // namespace qv::shell::testing
