// Load through quorvel --serve: data commands from several clients at once,
// each answer checked against the pack file, while guide and plan exports
// run. Prints throughput and latencies; a run that gets no answer within the
// time limit reports a suspected deadlock.
//
//   bench-serve-load [--pack FILE] [--commands N] [--clients N] [--guides N]
//                    [--plans N] [--timeout SECONDS]
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "serve_load.hpp"

namespace fs = std::filesystem;
using namespace qv::app::testing;

namespace {

// Needs its input in ascending order and rounds the position down, without interpolating. For 200
// values and p 0.99 it is 0.99 * 199 = 197.01, so index 197. The empty case must leave first, as
// size() - 1 would wrap around.
double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    const auto at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1));
    return sorted[at];
}

}  // namespace

int main(int argc, char** argv) {
    fs::path pack = QV_FREE_PACK;
    LoadOptions options;
    options.commands = 10000;
    options.clients = 8;
    int guides = 8;
    options.plans = 8;
    int timeout = 900;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option takes a value, so this is checked before ++i steps onto it. Bad usage exits
        // with 2, a failed run with 1.
        if (i + 1 >= argc) {
            std::cerr << "missing value for " << arg << "\n";
            return 2;
        }
        const std::string v = argv[++i];
        if (arg == "--pack") pack = v;
        else if (arg == "--commands") options.commands = std::stoi(v);
        else if (arg == "--clients") options.clients = std::stoi(v);
        else if (arg == "--guides") guides = std::stoi(v);
        else if (arg == "--plans") options.plans = std::stoi(v);
        else if (arg == "--timeout") timeout = std::stoi(v);
        else {
            std::cerr << "unknown option " << arg << "\n";
            return 2;
        }
    }
    static const char* kSkus[] = {"guide:state:TX",     "guide:state:CA",     "guide:state:OH",
                                  "guide:state:VT",     "guide:county:48453", "guide:county:06037",
                                  "guide:county:39049", "guide:county:50007"};
    // Goes round the eight SKUs, so --guides 10 asks for the first two twice.
    for (int i = 0; i < guides; ++i) options.guide_skus.push_back(kSkus[i % std::size(kSkus)]);

    std::random_device rd;
    const fs::path dir = fs::temp_directory_path() / ("qv-bench-serve-" + std::to_string(rd()));
    fs::create_directories(dir / "home");
    // Declared outside the block so that it outlives the server. The block makes sure that serve
    // is destroyed before the folder holding its data is removed.
    int rc = 0;
    {
        // HOME and the config folder point into this run's own folder, which keeps the server away
        // from the settings of the user who starts the benchmark.
        ServeChild serve(dir / "data", pack,
                         {{"HOME", (dir / "home").string()}, {"XDG_CONFIG_HOME", (dir / "home/.config").string()}});
        std::cout << "pack " << pack.string() << "\n"
                  << options.commands << " data commands from " << options.clients << " clients, "
                  << options.guide_skus.size() << " export_guide and " << options.plans << " export_plan at once\n";

        // No answer in time: the server is stopped, which ends every wait.
        std::mutex m;
        std::condition_variable cv;
        bool done = false, timed_out = false;
        // Sleeps until done is set or the time is up. The predicate covers false wake-ups and a
        // load that finishes before this thread starts waiting; the wait gives false only if done
        // is still unset at the limit.
        std::thread watchdog([&] {
            std::unique_lock lock(m);
            if (!cv.wait_for(lock, std::chrono::seconds(timeout), [&] { return done; })) {
                timed_out = true;
                ::kill(serve.process().pid(), SIGKILL);
            }
        });
        // Blocks this thread for the whole load. After a timeout it returns as well, because the
        // killed server can no longer keep a client waiting, and the report then holds what was
        // reached.
        const LoadReport r = run_load(serve, pack, options);
        {
            // done is set under the mutex so that the change cannot fall between the watchdog's
            // test and its sleep, where the wake-up would be lost. The inner block frees the lock
            // before the notify, so the woken thread can take it at once.
            std::lock_guard lock(m);
            done = true;
        }
        cv.notify_one();
        // Must come before timed_out is read: the join makes the watchdog's write visible here
        // without a lock. Destroying a thread that is not joined would also end the program.
        watchdog.join();

        std::cout << std::fixed << std::setprecision(1);
        if (timed_out) {
            std::cout << "NO ANSWER within " << timeout << " s: deadlock suspected; the server was stopped\n";
            rc = 1;
        }
        // The rate counts right and wrong answers alike, since the server did the work for both:
        // 9990 right and 10 wrong in 20 s are 500 commands/s.
        std::cout << "data commands: " << r.commands_ok << " right, " << r.wrong_count << " wrong, in "
                  << r.commands_seconds << " s = " << (r.commands_ok + r.wrong_count) / r.commands_seconds
                  << " commands/s\n";
        for (const auto& [name, n] : r.by_command) std::cout << "  " << name << ": " << n << "\n";
        // The percentiles and the maximum, taken as the last element, both rely on latencies_ms
        // being in ascending order.
        std::cout << std::setprecision(2) << "latency ms: p50 " << percentile(r.latencies_ms, 0.5) << ", p90 "
                  << percentile(r.latencies_ms, 0.9) << ", p99 " << percentile(r.latencies_ms, 0.99) << ", max "
                  << (r.latencies_ms.empty() ? 0 : r.latencies_ms.back()) << "\n";
        for (const auto& w : r.wrong) std::cout << "  wrong: " << w << "\n";
        int exports_ok = 0;
        for (const auto& e : r.exports) {
            exports_ok += e.ok ? 1 : 0;
            std::cout << std::setprecision(1) << "  " << e.what << ": " << (e.ok ? "PDF" : "failed") << " after "
                      << e.seconds << " s" << (e.ok ? "" : ": " + e.answer) << "\n";
        }
        std::cout << "exports: " << exports_ok << " of " << r.exports.size() << " wrote a PDF; everything answered in "
                  << r.total_seconds << " s\n";
        // Wrong answers fail the run even when everything came in time. A 1 already set by the
        // timeout is kept.
        if (r.wrong_count > 0) rc = 1;
    }
    // With an error code, a file that cannot be deleted does not throw, and the result of the run
    // still decides the exit code.
    std::error_code ec;
    fs::remove_all(dir, ec);
    return rc;
}
