#pragma once
// Many clients at once against quorvel --serve: data commands whose answers
// are checked against the pack file itself, beside guide and plan exports.
// Shared by the load test and the load benchmark.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.hpp"

namespace qv::app::testing {

struct LoadOptions {
    int commands = 1000;   // data commands in all
    int clients = 8;       // threads sending them
    std::vector<std::string> guide_skus;  // one export_guide each, all at once
    int plans = 0;                        // export_plan calls, all at once
    unsigned seed = 1;
};

struct LoadReport {
    int commands_ok = 0;
    std::vector<std::string> wrong;  // the first wrong answers, described
    int wrong_count = 0;
    double commands_seconds = 0;     // from the first command to the last answer
    std::vector<double> latencies_ms;  // of the data commands, sorted
    std::map<std::string, int> by_command;

    struct Export {
        std::string what;
        bool ok = false;  // answered pages and a PDF file is there
        std::string answer;
        double seconds = 0;
    };
    std::vector<Export> exports;
    double total_seconds = 0;
};

// Runs everything and waits for every answer. The pack file is the plain
// SQLite file the server opened (its free pack).
LoadReport run_load(const ServeChild& serve, const std::filesystem::path& pack_file, const LoadOptions& options);

}  // namespace qv::app::testing
