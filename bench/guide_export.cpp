// A whole guide export from the free pack with the engine already running:
// building the data document and pictures, then typesetting the edition
// template, for Travis County, California (58 counties) and Texas (254), after
// the background start of the `warm_guides` command (which the pages send) and
// with the engines warm. A state guide of at least --min-counties counties is
// typeset in parts by several engines (--engines, 0: one per core up to the
// cap; 1: one engine). The figure that counts is each guide's first typeset;
// repeats of the identical document are printed apart. Goals: Texas under 2 s,
// Travis under 0.7 s. Last, the peak resident memory of every helper.
//
//   bench-guide-export [--pack build/app/resources/free-2026.sqlite] [--runs 5]
//                      [--engines 0] [--min-counties 40] [--lead 6]
//                      [--save DIR]   (write each guide's first export to DIR/<code>.pdf)
//                      [--template main.typ]   (typeset this file instead of the compiled-in template)
#include <sqlite3.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <chrono>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "qv/file.hpp"
#include "qv/guides/guide/builder.hpp"
#include "qv/guides/guide/parts.hpp"
#include "qv/guides/typst_render.hpp"
#include "qv/sqlite.hpp"
#include "memory_pack.hpp"

using namespace qv::guides;
using Clock = std::chrono::steady_clock;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The typesetting helpers are this program's children: their peak resident
// memory (VmHWM), summed, and how many there are.
std::pair<double, int> helpers_peak_mb() {
    double kb = 0;
    int n = 0;
    DIR* proc = ::opendir("/proc");
    if (!proc) return {0, 0};
    const std::string me = std::to_string(::getpid());
    while (dirent* e = ::readdir(proc)) {
        const std::string pid = e->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream status("/proc/" + pid + "/status");
        std::string line, ppid;
        double hwm = 0;
        while (std::getline(status, line)) {
            if (line.starts_with("PPid:")) ppid = line.substr(line.find_first_not_of(" \t", 5));
            if (line.starts_with("VmHWM:")) hwm = std::atof(line.c_str() + 6);
        }
        if (ppid == me) {
            kb += hwm;
            ++n;
        }
    }
    ::closedir(proc);
    return {kb / 1024, n};
}

// CPU time (user and system, ms) each helper has used so far, by process id.
// On a busy machine the wall time of engines that run at once says little;
// their CPU times say what they would take on idle cores.
std::map<std::string, double> helpers_cpu_ms() {
    std::map<std::string, double> out;
    DIR* proc = ::opendir("/proc");
    if (!proc) return out;
    const std::string me = std::to_string(::getpid());
    const double tick = 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
    while (dirent* e = ::readdir(proc)) {
        const std::string pid = e->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat("/proc/" + pid + "/stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        std::vector<std::string> f;
        for (std::string w; rest >> w;) f.push_back(w);
        // After the name: state, ppid, ..., utime (14th field) and stime (15th).
        if (f.size() < 13 || f[1] != me) continue;
        out[pid] = (std::atof(f[11].c_str()) + std::atof(f[12].c_str())) * tick;
    }
    ::closedir(proc);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string pack = "build/app/resources/free-2026.sqlite";
    std::string template_file, save_dir;
    int runs = 5;
    GuideParts parts{.min_counties = 40};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--pack") pack = argv[i + 1];
        if (arg == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
        if (arg == "--template") template_file = argv[i + 1];
        if (arg == "--save") save_dir = argv[i + 1];
        if (arg == "--engines") parts.engines = static_cast<std::size_t>(std::max(0, std::atoi(argv[i + 1])));
        if (arg == "--min-counties") parts.min_counties = static_cast<std::size_t>(std::max(0, std::atoi(argv[i + 1])));
        if (arg == "--lead") parts.lead = static_cast<std::size_t>(std::max(1, std::atoi(argv[i + 1])));
    }
    if (parts.engines == 1) parts.min_counties = 0;
    set_guide_parts(parts);
    if (const char* env = std::getenv("QV_TYPST_SIDECAR"); !env || !*env) set_typst_sidecar_dir(QV_SIDECAR_DIR);
    std::string custom;
    if (!template_file.empty()) {
        auto bytes = qv::read_file(template_file);
        if (!bytes) {
            std::cerr << template_file << ": " << bytes.error().message << "\n";
            return 1;
        }
        custom.assign(bytes->begin(), bytes->end());
    }
    auto opened = pack_in_memory(pack);
    if (!opened) return 1;
    qv::Db db = std::move(*opened);

    // One export of one guide: data and pictures, then typesetting.
    struct Run {
        double build_ms = 0, typeset_ms = 0;
        std::uint64_t pages = 0;
        std::size_t pdf_bytes = 0;
        std::size_t engines = 1, retypeset = 0;
        qv::Bytes pdf;
    };
    auto export_once = [&](const std::string& code) -> qv::Result<Run> {
        Run run;
        const auto start = Clock::now();
        auto built = build_guide_files(db.get(), code);
        run.build_ms = since(start);
        if (!built) return std::unexpected(built.error());
        std::string_view main = custom;
        if (custom.empty()) {
            auto t = edition_template(built->edition);
            if (!t) return qv::fail("no template compiled in");
            main = *t;
        }
        const std::size_t engines = built->county_guide ? 1 : part_engines(built->counties);
        const auto t1 = Clock::now();
        auto pdf = typeset_guide(std::move(*built), main);
        run.typeset_ms = since(t1);
        if (!pdf) return std::unexpected(pdf.error());
        run.pages = pdf->pages;
        run.pdf_bytes = pdf->bytes.size();
        run.pdf = std::move(pdf->bytes);
        if (engines > 1) {
            const auto report = last_guide_parts_report();
            run.engines = report.joined ? report.engines : 1;
            run.retypeset = report.retypeset;
        }
        return run;
    };

    // What `warm_guides` does in the background: start the helper, typeset the
    // warm-up page and the pack's first county guide. Then another county
    // guide, as a user's first export after such a start would be.
    {
        const auto t0 = Clock::now();
        auto others = warm_part_engines();
        auto warmed = warm_typst_engine();
        if (!others) warmed = std::unexpected(others.error());
        if (warmed) {
            // As `warm_guides` does: the same county guide on the part engines, meanwhile.
            qv::Result<void> others_warm = {};
            std::thread part_engines_warm([&] {
                auto files = build_guide_files(db.get(), "guide:county:01001");
                if (!files) return;
                if (auto t = edition_template(files->edition)) others_warm = warm_part_engines(std::move(*files), *t);
            });
            auto first = export_once("guide:county:01001");
            part_engines_warm.join();
            if (!first) warmed = std::unexpected(first.error());
            else if (!others_warm) warmed = std::unexpected(others_warm.error());
        }
        const double start_ms = since(t0);
        if (!warmed) {
            std::cerr << "warm-up: " << warmed.error().message.substr(0, 2000) << "\n";
            return 1;
        }
        auto after = export_once("guide:county:48491");
        if (!after) {
            std::cerr << "guide:county:48491: " << after.error().message.substr(0, 2000) << "\n";
            return 1;
        }
        std::cout << std::fixed << std::setprecision(0) << "background start (helpers, engines, warm-up page, guide:county:01001): " << start_ms
                  << " ms\nfirst export after it, guide:county:48491: " << after->build_ms + after->typeset_ms
                  << " ms (" << after->pages << " pages)\n";
    }

    // The engine memoizes across compiles: typesetting the same document again
    // is far cheaper than a user's one export of it. So the engine is warmed
    // with a guide of another state, and the figure that counts is each
    // guide's first typeset in this process. Travis comes before Texas so
    // that none of its pictures were already seen in the state guide.
    const std::string warm = "guide:county:06037";
    auto w = export_once(warm);
    if (!w) {
        std::cerr << warm << ": " << w.error().message.substr(0, 2000) << "\n";
        return 1;
    }
    std::cout << std::fixed << std::setprecision(0);
    std::cout << "engine warmed with " << warm << " (" << w->build_ms + w->typeset_ms << " ms)\n\n";
    std::cout << "first export (what a user waits for)\n";
    std::cout << "guide                 pages   PDF KB  engines  build ms  typeset ms  total ms  goal ms\n";
    const std::vector<std::pair<std::string, double>> guides = {
        {"guide:county:48453", 700}, {"guide:state:CA", 0}, {"guide:state:TX", 2000}};
    std::vector<std::vector<double>> repeats;
    for (const auto& [code, goal] : guides) {
        const auto cpu_before = helpers_cpu_ms();
        auto first = export_once(code);
        const auto cpu_after = helpers_cpu_ms();
        if (!first) {
            std::cerr << code << ": " << first.error().message.substr(0, 2000) << "\n";
            return 1;
        }
        const double total = first->build_ms + first->typeset_ms;
        if (!save_dir.empty()) {
            std::string name = code;
            std::replace(name.begin(), name.end(), ':', '-');
            std::ofstream(save_dir + "/" + name + ".pdf", std::ios::binary)
                .write(reinterpret_cast<const char*>(first->pdf.data()), static_cast<std::streamsize>(first->pdf.size()));
        }
        std::cout << std::left << std::setw(22) << code << std::right << std::setw(6) << first->pages << std::setw(9)
                  << first->pdf_bytes / 1024 << std::setw(9) << first->engines << std::setw(10) << first->build_ms
                  << std::setw(12) << first->typeset_ms << std::setw(10) << total;
        if (goal > 0) std::cout << std::setw(9) << goal << (total <= goal ? "  met" : "  MISSED");
        else std::cout << std::setw(9) << "-";
        if (first->engines > 1) {
            const auto r = last_guide_parts_report();
            std::cout << "  (parts " << r.first_ms << " ms, lining up " << r.line_up_ms << " ms with " << r.retypeset
                      << " part(s) typeset again, page numbers " << r.numbered_ms << " ms, join " << r.join_ms << " ms)";
            std::cout << "\n    each part's engine on the first run, ms:";
            for (double ms : r.part_ms) std::cout << " " << ms;
            std::cout << "\n    each helper's CPU time for the whole export, ms:";
            for (const auto& [pid, ms] : cpu_after) {
                auto before = cpu_before.find(pid);
                std::cout << " " << ms - (before == cpu_before.end() ? 0.0 : before->second);
            }
        }
        std::cout << "\n";
        std::vector<double> typeset;
        for (int r = 0; r < runs; ++r) {
            auto again = export_once(code);
            if (!again) {
                std::cerr << code << ": " << again.error().message.substr(0, 2000) << "\n";
                return 1;
            }
            typeset.push_back(again->typeset_ms);
        }
        repeats.push_back(typeset);
    }
    std::cout << "\nrepeat of an identical document (served from the engine's memo; not what a user waits for)\n";
    std::cout << "guide                 typeset ms (median of " << runs << ")\n";
    for (std::size_t i = 0; i < guides.size(); ++i)
        std::cout << std::left << std::setw(22) << guides[i].first << std::right << std::setw(12) << median(repeats[i])
                  << "\n";
    std::cout << "goals: Texas under 2000 ms, Travis under 700 ms\n";
    const auto [peak_mb, helpers] = helpers_peak_mb();
    std::cout << "peak resident memory of the " << helpers << " typesetting helper(s), summed: " << peak_mb << " MB\n";
    return 0;
}
