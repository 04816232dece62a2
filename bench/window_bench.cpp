/*
 * Starts the program's own window over a temporary data folder, runs the given scripts in its page
 * and gathers their answers. The folder's name carries the process id, and it is removed once the
 * page run returns. The outcome is all or nothing, so callers can index the answers by script
 * position.
 */
#include "window_bench.hpp"

#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "qv/app/desktop.hpp"
#include "qv/app/runtime.hpp"
#include "qv/shell/window.hpp"
#include "ui_assets.hpp"
#include "window_support.hpp"

namespace fs = std::filesystem;

namespace qv::bench {

std::optional<std::vector<Json>> run_window_scripts(const std::string& name, const std::vector<std::string>& scripts,
                                                    const std::string& shot) {
    const fs::path data = fs::temp_directory_path() / ("qv-bench-" + name + "-" + std::to_string(::getpid()));
    const fs::path free_pack = QV_FREE_PACK;
    if (!fs::exists(free_pack)) {
        std::cerr << "needs " << free_pack << ": run scripts/build first" << std::endl;
        return std::nullopt;
    }
    auto context = qv::app::build_context_on_big_stack([] { return qv::app::build_context(qv::generated::ui_assets()); });
    qv::app::Runtime runtime;
    // app is given a pointer to runtime, so runtime is declared first and destroyed after it.
    qv::shell::App app(context, qv::app::dispatch_command, &runtime);
    qv::app::register_plugins(app, qv::shell::make_gtk_dialogs());
    auto setup = [&](qv::shell::App& a) { return qv::app::setup_app(a, {data, free_pack, {}, {}}); };
    auto results = qv::shell::testing::run_in_page(app, scripts, nullptr, setup, [&](qv::shell::Window& w) {
        if (!shot.empty()) qv::shell::testing::save_snapshot(w, shot);
    });
    fs::remove_all(data);
    std::vector<Json> answers;
    for (const auto& r : results) {
        // Stopping at the first failure leaves the list short: if the second of two scripts fails,
        // 1 answer against 2 scripts makes the check below print all the results.
        if (!r.contains("ok")) break;
        answers.push_back(r["ok"]);
    }
    if (answers.size() != scripts.size()) {
        std::cerr << "bench-" << name << ": " << Json(results).dump() << std::endl;
        return std::nullopt;
    }
    return answers;
}

std::string stats_line(const Json& s) {
    return "median " + s["median"].dump() + " ms, p95 " + s["p95"].dump() + " ms, max " + s["max"].dump() +
           " ms (n=" + s["n"].dump() + ")";
}

}  // namespace qv::bench
