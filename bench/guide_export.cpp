// A whole guide export from the free pack, warm: building the data document
// and pictures, then typesetting the edition template, for Texas (254
// counties) and Travis County. Prints the median of the runs and the share of
// it spent typesetting. Goals: Texas under 2 s, Travis under 0.7 s.
//
//   bench-guide-export [--pack build/app/resources/free-2026.sqlite] [--runs 5]
//                      [--template main.typ]   (typeset this file instead of the compiled-in template)
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "qv/file.hpp"
#include "qv/guides/guide/builder.hpp"
#include "qv/guides/typst_render.hpp"
#include "qv/sqlite.hpp"

using namespace qv::guides;
using Clock = std::chrono::steady_clock;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

}  // namespace

int main(int argc, char** argv) {
    std::string pack = "build/app/resources/free-2026.sqlite";
    std::string template_file;
    int runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--pack") pack = argv[i + 1];
        if (arg == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
        if (arg == "--template") template_file = argv[i + 1];
    }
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
    // The pack in memory, as the program holds an open pack.
    sqlite3* file = nullptr;
    sqlite3* mem = nullptr;
    if (sqlite3_open_v2(pack.c_str(), &file, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_open(":memory:", &mem) != SQLITE_OK) {
        std::cerr << "cannot open " << pack << "\n";
        return 1;
    }
    sqlite3_backup* copy = sqlite3_backup_init(mem, "main", file, "main");
    sqlite3_backup_step(copy, -1);
    sqlite3_backup_finish(copy);
    sqlite3_close(file);
    qv::Db db(mem);

    std::cout << std::fixed << std::setprecision(0);
    std::cout << "guide                 pages   PDF KB  build ms  typeset ms  total ms  typeset share  (median of " << runs
              << " warm runs; first run ms)\n";
    for (const char* code : {"guide:state:TX", "guide:county:48453"}) {
        std::vector<double> build, typeset, total;
        std::uint64_t pages = 0;
        std::size_t pdf_bytes = 0;
        double first = 0;
        for (int r = 0; r <= runs; ++r) {
            const auto start = Clock::now();
            auto built = build_guide_files(db.get(), code);
            const double build_ms = since(start);
            if (!built) {
                std::cerr << code << ": " << built.error().message << "\n";
                return 1;
            }
            std::string_view main = custom;
            if (custom.empty()) {
                auto t = edition_template(built->edition);
                if (!t) {
                    std::cerr << "no template compiled in\n";
                    return 1;
                }
                main = *t;
            }
            const auto t1 = Clock::now();
            auto pdf = render_typst_pdf(main, built->files);
            const double typeset_ms = since(t1);
            if (!pdf) {
                std::cerr << code << ": " << pdf.error().message.substr(0, 2000) << "\n";
                return 1;
            }
            pages = pdf->pages;
            pdf_bytes = pdf->bytes.size();
            if (r == 0) {
                first = since(start);
                continue;
            }
            build.push_back(build_ms);
            typeset.push_back(typeset_ms);
            total.push_back(build_ms + typeset_ms);
        }
        const double m = median(total);
        std::cout << std::left << std::setw(22) << code << std::right << std::setw(6) << pages << std::setw(9)
                  << pdf_bytes / 1024 << std::setw(10) << median(build) << std::setw(12) << median(typeset)
                  << std::setw(10) << m << std::setw(13) << std::setprecision(1) << 100 * median(typeset) / m << "%"
                  << std::setprecision(0) << "  (" << first << ")\n";
    }
    std::cout << "goals: Texas under 2000 ms, Travis under 700 ms\n";
    return 0;
}
