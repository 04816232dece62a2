// Launch benchmark of the windowed program: from the process start to the
// first frame of the desktop page, and the whole program's memory after the
// load (this process and the web and network processes it started). Runs the
// same start as the program (context, plugins, setup hook, real pages) on a
// fresh data folder; needs a display (bench/launch provides one).
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>

#include "qv/app/desktop.hpp"
#include "qv/app/runtime.hpp"
#include "qv/shell/window.hpp"
#include "ui_assets.hpp"

namespace fs = std::filesystem;

namespace {

// Seconds since the epoch at which this process started (10 ms resolution).
double process_start_epoch() {
    std::ifstream stat("/proc/self/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name, field 2, stands in parentheses and may itself hold spaces or a ')', so the
    // split starts after the last ')'. Skipping two characters, the parenthesis and the space
    // behind it, puts field 3 first in rest.
    std::istringstream rest(all.substr(all.rfind(')') + 2));
    std::string field;
    unsigned long long start_ticks = 0;
    // i carries the field number of the stat line. It starts at 3 because the pid and the name are
    // already cut off, and stops at 22, the start time in clock ticks since boot.
    for (int i = 3; i <= 22 && rest >> field; ++i) {
        if (i == 22) start_ticks = std::stoull(field);
    }
    // The start is counted on the boot clock; move it onto the wall clock.
    timespec boot{}, wall{};
    // The boot clock also counts time spent suspended, as the start ticks do. A clock that stops
    // during sleep would give a wrong age on a machine that has slept.
    clock_gettime(CLOCK_BOOTTIME, &boot);
    clock_gettime(CLOCK_REALTIME, &wall);
    // With the boot clock at 5000.00 s and start_ticks 499950 at 100 ticks per second, the start
    // was at 4999.50 s and the age is 0.50 s. Taking that from the wall clock gives the start as
    // an epoch time.
    const double age = static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) / 1e9 -
                       static_cast<double>(start_ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    return static_cast<double>(wall.tv_sec) + static_cast<double>(wall.tv_nsec) / 1e9 - age;
}

struct Proc {
    std::string name;
    long rss_kb = 0;
    long pss_kb = 0;
};

// Reads the file word by word and returns the number after the word equal to key, so key must
// include its colon ("Pss:"). A file that cannot be read or has no such key gives 0, so a process
// that ends meanwhile adds nothing to the sums.
long field_kb(const fs::path& file, const std::string& key) {
    std::ifstream in(file);
    std::string k;
    long v = 0;
    while (in >> k) {
        if (k == key) {
            in >> v;
            return v;
        }
    }
    return 0;
}

// This process and every descendant.
std::vector<Proc> process_tree() {
    // The whole pid-to-parent map is filled before any ancestry is decided, because the climb
    // below needs parents that may be listed after their children.
    std::map<int, int> parent;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string n = e.path().filename();
        // Only names made of digits alone are processes. The test also keeps std::stoi below from
        // throwing on other entries.
        if (n.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(e.path() / "stat");
        std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        auto close = all.rfind(')');
        // A process can end between the listing and the read. Its text is then empty, has no ')'
        // and is skipped.
        if (close == std::string::npos) continue;
        std::istringstream rest(all.substr(close + 2));
        std::string state;
        int ppid = 0;
        rest >> state >> ppid;
        parent[std::stoi(n)] = ppid;
    }
    std::vector<Proc> out;
    const int self = ::getpid();
    for (const auto& [pid, ppid] : parent) {
        // Climbs from each pid through its parents until it meets this process, or ends at pid 1,
        // at 0 or at a parent not in the map. With self 100, a pid 120 whose parent is 110, itself
        // a child of 100, goes 120, 110, 100 and is kept. This process matches at once.
        int p = pid;
        while (p > 1 && p != self) p = parent.contains(p) ? parent[p] : 0;
        if (p != self) continue;
        const fs::path dir = fs::path("/proc") / std::to_string(pid);
        Proc proc;
        std::ifstream(dir / "comm") >> proc.name;
        // RSS counts a shared page in full for each process that maps it, while PSS splits it
        // among them. Summed over the tree, RSS therefore comes out higher than PSS where
        // libraries are shared.
        proc.rss_kb = field_kb(dir / "status", "VmRSS:");
        proc.pss_kb = field_kb(dir / "smaps_rollup", "Pss:");
        out.push_back(proc);
    }
    return out;
}

}  // namespace

double now_epoch() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

int main() {
    const double started = process_start_epoch();
    // Read before any setup, so entered minus started covers what happens before main, such as
    // loading the shared libraries.
    const double entered = now_epoch();
    // Every time in main is in epoch seconds, so any two can be subtracted. The page's own clock
    // fits in as well, since performance.timeOrigin is epoch milliseconds.
    double setup_done = 0, loaded = 0;
    const auto data = fs::temp_directory_path() / ("qv-bench-launch-" + std::to_string(::getpid()));
    std::optional<fs::path> free_pack;
    if (fs::exists(QV_FREE_PACK)) free_pack = fs::path(QV_FREE_PACK);

    auto context = qv::app::build_context_on_big_stack([] { return qv::app::build_context(qv::generated::ui_assets()); });
    qv::app::Runtime runtime;
    qv::shell::App app(context, qv::app::dispatch_command, &runtime);
    qv::app::register_plugins(app, qv::shell::make_gtk_dialogs());
    app.set_app_data_dir(data);  // as run_app does: the web view starts beside the setup hook

    double painted = 0;
    std::string fcp = "none (the page paints no content yet)";
    std::vector<Proc> procs;
    // The callbacks capture main's locals by reference and fill them in while the window runs. The
    // figures are read only after run_window has returned.
    auto run = qv::shell::run_window(
        app,
        [&](qv::shell::App& a) {
            auto r = qv::app::setup_app(a, {data, free_pack, {}, {}});
            setup_done = now_epoch();
            return r;
        },
        [&](qv::shell::Window& w) {
            w.when_loaded([&] {
                loaded = now_epoch();
                const char* js =
                    "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));"
                    " const fcp = performance.getEntriesByName('first-contentful-paint')[0];"
                    " return JSON.stringify({frame: performance.timeOrigin + performance.now(),"
                    " fcp: fcp ? performance.timeOrigin + fcp.startTime : null});";
                // A plain C callback cannot capture, so this carries pointers to main's locals
                // through the gpointer argument. One is allocated per call, passed on to the timer
                // and deleted there.
                struct Ctx {
                    double* painted;
                    std::string* fcp;
                    double started;
                    std::vector<Proc>* procs;
                    qv::shell::App* app;
                };
                // The script waits for two nested animation frames. The first callback runs before
                // a frame is painted and the second before the next one, so by then one frame has
                // gone through. The length -1 marks the script as null-terminated.
                webkit_web_view_call_async_javascript_function(
                    w.view(), js, -1, nullptr, nullptr, nullptr, nullptr,
                    [](GObject* view, GAsyncResult* res, gpointer ctx) {
                        auto* c = static_cast<Ctx*>(ctx);
                        // A failed script gives null. Only the parsing is then skipped: the timer
                        // below is still set, so the loop ends in that case too.
                        JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), res, nullptr);
                        if (v) {
                            gchar* text = jsc_value_to_string(v);
                            // Parsing is set not to throw, so bad text gives a discarded value.
                            // The is_object() tests below reject it before operator[] is used on
                            // it.
                            auto j = qv::Json::parse(text ? text : "{}", nullptr, false);
                            g_free(text);
                            g_object_unref(v);
                            if (j.is_object() && j["frame"].is_number()) *c->painted = j["frame"].get<double>() / 1000.0;
                            // fcp is null when the page has no such paint entry, and the text set
                            // at the start then stays.
                            if (j.is_object() && j["fcp"].is_number()) {
                                std::ostringstream s;
                                s << std::fixed << std::setprecision(0)
                                  << (j["fcp"].get<double>() / 1000.0 - c->started) * 1000 << " ms";
                                *c->fcp = s.str();
                            }
                        }
                        // Memory once the load has settled.
                        g_timeout_add(500, [](gpointer d) -> gboolean {
                            auto* cc = static_cast<Ctx*>(d);
                            *cc->procs = process_tree();
                            // The loop may end only once procs is filled, because main prints from
                            // it as soon as run_window returns.
                            cc->app->exit_loop(false);
                            delete cc;
                            // Makes the timer fire once. A second call would use the context that
                            // has just been deleted.
                            return G_SOURCE_REMOVE;
                        }, c);
                    },
                    new Ctx{&painted, &fcp, started, &procs, &app});
            });
        });
    // Comes before the result is checked, so a failed run removes its data folder too.
    fs::remove_all(data);
    if (!run) {
        std::cerr << "bench-launch: " << run.error().describe() << std::endl;
        return 1;
    }
    // The sums stay in kB and are divided only when printed. Each part is rounded down by itself,
    // so the parts can add up to less than the total: two processes of 1600 kB show 1 MB each, but
    // 3 MB together.
    long rss = 0, pss = 0;
    std::ostringstream parts;
    for (const auto& p : procs) {
        rss += p.rss_kb;
        pss += p.pss_kb;
        parts << " " << p.name << " " << p.rss_kb / 1024 << " MB;";
    }
    std::cout << std::fixed << std::setprecision(0) << "launch to first frame: " << (painted - started) * 1000
              << " ms (target < 1000 ms); first contentful paint: " << fcp << "\n"
              << "  phases: main entered " << (entered - started) * 1000 << " ms, window and setup done "
              << (setup_done - started) * 1000 << " ms, page loaded " << (loaded - started) * 1000 << " ms\n"
              << "RSS after load: " << rss / 1024 << " MB in " << procs.size()
              << " processes (target < 400 MB), PSS " << pss / 1024 << " MB;" << parts.str() << "\n";
    return 0;
}
