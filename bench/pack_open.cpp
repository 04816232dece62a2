// Opening a pack through its container (read, zstd, SHA-256, deserialize),
// against `zstd -d` plus `sha256sum` on the same data.
//
//   bench-pack-open [--mb 50] [--level 3] [--runs 5] [--dir /tmp]
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "qv/file.hpp"
#include "qv/pack.hpp"
#include "qv/rows.hpp"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Ends the benchmark with exit code 1 from any depth, even from inside a timed lambda. Because it
// does not return, code after a failed check can use the value without another test.
[[noreturn]] void die(const std::string& what) {
    std::cerr << "bench-pack-open: " << what << "\n";
    std::exit(1);
}

void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) die(std::string("sqlite: ") + (err ? err : "?"));
}

// A database of county-like rows with words and figures, about `mb` MB.
void make_database(const fs::path& path, std::size_t mb) {
    // A database left at this path would make the CREATE TABLE below fail.
    fs::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) die("cannot create " + path.string());
    // Journal and syncing are off because the file is rebuilt on each run and need not survive a
    // crash. That makes filling it much faster.
    exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
             "CREATE TABLE rows(id INTEGER PRIMARY KEY, fips TEXT, name TEXT, state TEXT, population INTEGER,"
             " land_cost REAL, rainfall REAL, notes TEXT);"
             "CREATE INDEX rows_state ON rows(state);");
    static const char* words[] = {"river", "valley", "ridge", "county", "creek", "prairie", "hollow", "mesa",
                                  "forest", "lake", "spring", "mill", "fork", "bend", "grove", "pine"};
    // The fixed seed makes repeated runs of the same build draw the same rows, so their times can
    // be compared.
    std::mt19937_64 rng(2026);
    sqlite3_stmt* ins = nullptr;
    // One prepared statement serves all rows. The NULL for the integer primary key lets SQLite
    // number them.
    sqlite3_prepare_v2(db, "INSERT INTO rows VALUES(NULL,?,?,?,?,?,?,?)", -1, &ins, nullptr);
    exec(db, "BEGIN");
    // The loop has no bound of its own. It ends only at the size check, which runs once per 20000
    // rows.
    for (long i = 0;; ++i) {
        std::string name, notes;
        for (int w = 0; w < 2; ++w) name += std::string(words[rng() % 16]) + " ";
        for (int w = 0; w < 12; ++w) notes += std::string(words[rng() % 16]) + (rng() % 3 ? " " : ", ");
        // Gives 1000 to 56999, so the text has four or five digits.
        const std::string fips = std::to_string(1000 + rng() % 56000);
        const std::string state(1, static_cast<char>('A' + rng() % 26));
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text, so the binding does not
        // depend on strings that die at the end of the iteration.
        sqlite3_bind_text(ins, 1, fips.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, state.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(ins, 4, static_cast<sqlite3_int64>(rng() % 2000000));
        sqlite3_bind_double(ins, 5, static_cast<double>(rng() % 1000000) / 100.0);
        sqlite3_bind_double(ins, 6, static_cast<double>(rng() % 9000) / 100.0);
        sqlite3_bind_text(ins, 7, notes.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(ins);
        sqlite3_reset(ins);
        // The size is read only after a COMMIT, since pages of an open transaction may still be in
        // SQLite's cache and not in the file. The first check comes after a single row, the next
        // after 20000 more, so the file can pass the wanted size by up to one batch.
        if (i % 20000 == 0) {
            exec(db, "COMMIT");
            // Leaves before the next BEGIN, so no transaction is open when the database is closed.
            // A MB is 1000 * 1000 bytes here, as in the printed sizes.
            if (fs::file_size(path) >= mb * 1000 * 1000) break;
            exec(db, "BEGIN");
        }
    }
    sqlite3_finalize(ins);
    sqlite3_close(db);
}

// Calls f runs times and returns the middle time, which a single slow run hardly moves. With an
// even count it is the upper of the two middle values: 4 runs give index 2, the third smallest.
// runs must be at least 1, which main ensures for --runs.
template <class F>
double median_ms(int runs, F&& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The command goes through a shell, so the times of zstd and sha256sum include starting the shell
// and the tool. A non-zero status ends the benchmark.
void run(const std::string& cmd) {
    if (std::system(cmd.c_str()) != 0) die("command failed: " + cmd);
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t mb = 50;
    int level = 3, runs = 5;
    fs::path dir = fs::temp_directory_path();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--mb") mb = std::stoul(v);
        else if (a == "--level") level = std::stoi(v);
        else if (a == "--runs") runs = std::max(1, std::stoi(v));
        else if (a == "--dir") dir = v;
        else die("unknown option " + a);
    }
    // A subfolder named after the pid, so that the final remove_all deletes only what this run
    // made and not the folder given with --dir.
    dir /= "qv-bench-" + std::to_string(::getpid());
    fs::create_directories(dir);
    const fs::path db_path = dir / "image.sqlite", body_path = dir / "body.zst", pack_path = dir / "us-2026.qvpack";

    make_database(db_path, mb);
    auto image = qv::read_file(db_path);
    if (!image) die(image.error().message);
    auto body = qv::zstd_compress(*image, level);
    if (!body) die(body.error().describe());
    // The hash is taken over the uncompressed image, the same bytes that sha256sum reads from
    // db_path, so both sides hash the same amount of data.
    const qv::PackHeader header{1, 2026, "us-2026", "bench", qv::sha256_hex(*image)};
    // The same compressed body is written twice: bare for zstd -d, which expects a plain stream,
    // and behind the header as the pack for our open.
    if (!qv::write_file_atomic(body_path, *body) ||
        !qv::write_file_atomic(pack_path, qv::assemble_pack(qv::pack_header_json(header), *body))) {
        die("cannot write the bench files");
    }
    std::printf("image %.1f MB, body %.1f MB (zstd level %d), median of %d runs\n", image->size() / 1e6,
                body->size() / 1e6, level, runs);

    // Reading the file is part of the timed work, as it is for the two tools. The row count at the
    // end makes a real query run against the opened image.
    const double ours = median_ms(runs, [&] {
        auto file = qv::read_file(pack_path);
        if (!file) die(file.error().message);
        auto db = qv::open_pack_container(*file);
        if (!db) die(db.error().describe());
        if (!qv::count_rows(db->get(), "rows")) die("the opened image does not answer");
    });
    // The output is thrown away, so no disk write is counted against the tool.
    const std::string zstd_cmd = "zstd -d -q -c " + body_path.string() + " > /dev/null";
    const std::string sha_cmd = "sha256sum " + db_path.string() + " > /dev/null";
    const double zstd_ms = median_ms(runs, [&] { run(zstd_cmd); });
    const double sha_ms = median_ms(runs, [&] { run(sha_cmd); });

    std::printf("our open (read + zstd + sha256 + deserialize): %8.1f ms\n", ours);
    std::printf("zstd -d:                                       %8.1f ms\n", zstd_ms);
    std::printf("sha256sum:                                     %8.1f ms\n", sha_ms);
    // With 120 ms for our open, 50 ms for zstd and 40 ms for sha256sum the ratio is 120 / 90 =
    // 1.33, within the target.
    std::printf("ratio ours / (zstd -d + sha256sum):            %8.2f  (target <= 1.50)\n", ours / (zstd_ms + sha_ms));
    // The variable only has to exist to keep the files; its value is not looked at.
    if (!std::getenv("QV_BENCH_KEEP")) fs::remove_all(dir);
    return 0;
}
