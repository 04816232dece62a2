// Building a guide's data document and pictures (everything before the
// typesetting) from the free pack: Texas (254 counties) and Travis County.
// The first run also decodes the US topology; the median of the later runs
// is the steady cost. Goal: the Texas document in under 1 s.
//
//   bench-guide-data [--pack build/app/resources/free-2026.sqlite] [--runs 5]
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "qv/guides/guide/builder.hpp"
#include "qv/sqlite.hpp"
#include "memory_pack.hpp"

using namespace qv::guides;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::string pack = "build/app/resources/free-2026.sqlite";
    int runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--pack") pack = argv[i + 1];
        if (arg == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    }
    auto opened = pack_in_memory(pack);
    if (!opened) return 1;
    qv::Db db = std::move(*opened);

    std::cout << std::fixed << std::setprecision(1);
    std::cout << "guide                 files  data.json KB  queries ms  pictures ms  json ms  total ms  (median of "
              << runs << "; first run)\n";
    for (const char* code : {"guide:state:TX", "guide:county:48453"}) {
        std::vector<double> q, p, j, total;
        std::size_t files = 0, json_bytes = 0;
        double first = 0;
        for (int r = 0; r <= runs; ++r) {
            GuideTimings t;
            const auto start = std::chrono::steady_clock::now();
            auto built = build_guide_files(db.get(), code, &t);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (!built) {
                std::cerr << code << ": " << built.error().message << "\n";
                return 1;
            }
            files = built->files.size();
            json_bytes = built->files.back().bytes.size();
            if (r == 0) {
                first = ms;
                continue;
            }
            q.push_back(t.queries * 1000);
            p.push_back(t.pictures * 1000);
            j.push_back(t.json * 1000);
            total.push_back(ms);
        }
        std::cout << std::left << std::setw(22) << code << std::right << std::setw(5) << files << std::setw(14)
                  << json_bytes / 1024.0 << std::setw(12) << median(q) << std::setw(13) << median(p) << std::setw(9)
                  << median(j) << std::setw(10) << median(total) << "  (" << first << ")\n";
    }
    return 0;
}
