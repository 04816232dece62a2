// Data commands on a generated pack of national size (3,200 counties, 30,000
// cities, 20,000 zoning rules), called through dispatch_command as the
// interface calls them. Prints the median and p99 per call.
//
//   bench-commands [--runs 1000] [--no-indexes] [--dump FILE.sqlite]
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iomanip>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "qv/app/command.hpp"
#include "qv/app/pack_store.hpp"
#include "qv/app/runtime.hpp"
#include "qv/app/startup.hpp"
#include "qv/file.hpp"
#include "qv/pack.hpp"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using qv::Json;

namespace {

// Ends the process with status 1, so callers carry on without an error path and the helpers can
// return plain values.
[[noreturn]] void die(const std::string& what) {
    std::cerr << "bench-commands: " << what << "\n";
    std::exit(1);
}

// Accepts several statements in one string, which the schema and kIndexes rely on. Result rows are
// dropped, and the first failing statement ends the program with SQLite's message.
void exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) die(std::string("sqlite: ") + (err ? err : "?"));
}

// The indexes a real pack must carry for these commands.
constexpr const char* kIndexes = R"(
    CREATE UNIQUE INDEX counties_fips ON counties(fips);
    CREATE INDEX counties_state_score ON counties(state, score_overall);
    CREATE INDEX cities_county ON cities(county_fips, population);
    CREATE INDEX cities_name ON cities(name COLLATE NOCASE);
    CREATE INDEX zoning_jurisdiction ON zoning(jurisdiction, topic);
    CREATE INDEX pfas_county ON pfas_sites(county_fips);
    CREATE INDEX disasters_county ON disasters(county_fips);
    CREATE INDEX elections_county ON elections(county_fips);
    CREATE UNIQUE INDEX states_abbr ON states(abbr);
)";

// The finished database as bytes, together with the county codes in insertion order, so that the
// timed lookups can ask for counties that exist.
struct Generated {
    qv::Bytes image;
    std::vector<std::string> fips;
};

// Builds the database in memory in a fixed order: tables, rows, optional indexes, statistics, then
// the serialized image. With indexes false the rows are the same and just the index step is left
// out, which keeps the two kinds of run comparable.
Generated generate(bool indexes) {
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) die("sqlite3_open");
    exec(db, R"(
        CREATE TABLE meta(key TEXT, value TEXT);
        INSERT INTO meta VALUES('scope', 'all'), ('year', '2026');
        CREATE TABLE states(fips TEXT, abbr TEXT, name TEXT);
        CREATE TABLE counties(fips TEXT, name TEXT, full_name TEXT, state TEXT, population INTEGER,
          pop_density REAL, land_cost_per_acre REAL, rainfall_in REAL, temp_min_f REAL, temp_max_f REAL,
          disasters_10y INTEGER, pfas_sites INTEGER, lean TEXT, thow_status TEXT, composting_status TEXT,
          min_sq_ft INTEGER, score_overall REAL, settlement TEXT, rucc INTEGER, hazards TEXT);
        CREATE TABLE cities(county_fips TEXT, name TEXT, state TEXT, population INTEGER);
        CREATE TABLE zoning(jurisdiction TEXT, topic TEXT, rule TEXT, source TEXT);
        CREATE TABLE pfas_sites(county_fips TEXT, name TEXT, kind TEXT, max_ppt REAL);
        CREATE TABLE disasters(county_fips TEXT, year INTEGER, kind TEXT, count INTEGER);
        CREATE TABLE elections(county_fips TEXT, year INTEGER, dem REAL, rep REAL);
    )");
    // The fixed seed repeats the same sequence of draws on each run. The lambdas below share this
    // generator, so adding or removing one draw changes all the data generated after it.
    std::mt19937_64 rng(2026);
    auto pick = [&](std::initializer_list<const char*> xs) { return std::string(xs.begin()[rng() % xs.size()]); };
    // Picks one of 100,000 even steps from lo up to, but not including, hi: for real(0, 100) a
    // remainder of 25000 gives 25.0 and the largest result is 99.999.
    auto real = [&](double lo, double hi) { return lo + (hi - lo) * static_cast<double>(rng() % 100000) / 100000.0; };
    // About one name in sixty begins with San or Santa, near the share among
    // real place names; the rest never contain "san".
    auto name = [&] {
        // Names repeat: 30 beginnings and 10 endings make 300 stems, shared by 3,200 counties and
        // 30,000 cities. Rows are therefore told apart by code, not by name.
        const std::string stem =
            pick({"Oak", "Pine", "Red", "Cedar", "Elk", "Hay", "Bur", "Lin", "Gar", "Mill", "Ash", "Bell", "Clay",
                  "Dover", "Fair", "Glen", "Hill", "Iron", "Kent", "Lake", "Mar", "New", "Orr", "Pratt", "Rock",
                  "Stone", "Troy", "Union", "Wal", "York"}) +
            pick({"ford", "ton", " Valley", "wood", "ville", " Ridge", "field", " Creek", "dale", "more"});
        if (rng() % 60 == 0) return pick({"San ", "Santa "}) + stem;
        return stem;
    };

    // One transaction spans all the inserts; otherwise each statement would commit on its own.
    exec(db, "BEGIN");
    std::vector<std::string> abbrs;
    for (int s = 0; s < 50; ++s) {
        // Counts in base 26 to give 50 distinct pairs: 0 is AA, 27 is BB and 49 is BX. The
        // get_state benchmark in main() repeats this formula, so the two must change together.
        const std::string abbr{static_cast<char>('A' + s / 26), static_cast<char>('A' + s % 26)};
        abbrs.push_back(abbr);
        exec(db, "INSERT INTO states VALUES('" + std::to_string(s + 1) + "', '" + abbr + "', 'State " + abbr + "')");
    }
    Generated g;
    sqlite3_stmt* ins = nullptr;
    // The 20 placeholders follow the column order of the counties table, and bind numbers start at
    // 1. A new column needs a placeholder and a bind of its own.
    sqlite3_prepare_v2(db, "INSERT INTO counties VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &ins, nullptr);
    for (int i = 0; i < 3200; ++i) {
        // Dealing the states out in turn gives each one exactly 64 counties.
        const std::string& st = abbrs[static_cast<std::size_t>(i % 50)];
        // The step of 17 keeps the codes distinct, from 1000 to 55383, as the unique index on fips
        // requires.
        const std::string fips = std::to_string(1000 + i * 17);
        const std::string n = name();
        g.fips.push_back(fips);
        const std::string full = n + " County, " + st;
        const std::string hazards = pick({"", "flood", "fire,drought", "flood,fire,quake"});
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text, so the binding doesn't
        // depend on how long these loop locals live.
        sqlite3_bind_text(ins, 1, fips.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, n.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, full.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 4, st.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(ins, 5, static_cast<sqlite3_int64>(1000 + rng() % 2000000));
        // Columns 6 to 10, pop_density through temp_max_f, are drawn from the same range; they
        // fill space and are not realistic values.
        for (int c = 6; c <= 10; ++c) sqlite3_bind_double(ins, c, real(0, 5000));
        sqlite3_bind_int(ins, 11, static_cast<int>(rng() % 20));
        sqlite3_bind_int(ins, 12, static_cast<int>(rng() % 10));
        const std::string lean = pick({"D", "R", "swing"});
        const std::string thow = pick({"allowed", "restricted", "unclear"});
        const std::string settlement = pick({"remote", "rural", "town", "metro"});
        sqlite3_bind_text(ins, 13, lean.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 14, thow.c_str(), -1, SQLITE_TRANSIENT);
        // The composting status repeats the thow draw, so the two columns agree in every county.
        sqlite3_bind_text(ins, 15, thow.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(ins, 16, static_cast<int>(rng() % 1000));
        // About one county in twenty has no score, so the metric query also meets NULLs.
        if (rng() % 20 == 0) sqlite3_bind_null(ins, 17); else sqlite3_bind_double(ins, 17, real(0, 100));
        sqlite3_bind_text(ins, 18, settlement.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(ins, 19, static_cast<int>(1 + rng() % 9));
        sqlite3_bind_text(ins, 20, hazards.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(ins) != SQLITE_DONE) die(sqlite3_errmsg(db));
        // A stepped statement must be reset before it can be bound again. Reset keeps the old
        // bindings, which does no harm here because each pass binds all 20 columns.
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_prepare_v2(db, "INSERT INTO cities VALUES(?,?,?,?)", -1, &ins, nullptr);
    for (int i = 0; i < 30000; ++i) {
        // Counties are drawn at random, so the number of cities varies around an average of about
        // nine per county.
        const std::string& fips = g.fips[rng() % g.fips.size()];
        const std::string n = name();
        sqlite3_bind_text(ins, 1, fips.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, n.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, abbrs[rng() % 50].c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(ins, 4, static_cast<sqlite3_int64>(100 + rng() % 500000));
        if (sqlite3_step(ins) != SQLITE_DONE) die(sqlite3_errmsg(db));
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_prepare_v2(db, "INSERT INTO zoning VALUES(?,?,?,?)", -1, &ins, nullptr);
    for (int i = 0; i < 20000; ++i) {
        // Every tenth rule belongs to a state: 2,000 state rules and 18,000 county rules. The
        // prefix keeps both kinds apart in the one jurisdiction column.
        const std::string j = i % 10 == 0 ? "state:" + abbrs[rng() % 50] : "county:" + g.fips[rng() % g.fips.size()];
        const std::string topic = pick({"thow", "adu", "composting", "min_size", "septic", "rainwater", "livestock"});
        sqlite3_bind_text(ins, 1, j.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, topic.c_str(), -1, SQLITE_TRANSIENT);
        // SQLITE_STATIC skips the copy, which is allowed because string literals live as long as
        // the program.
        sqlite3_bind_text(ins, 3, "rule text of a typical length for one topic", -1, SQLITE_STATIC);
        sqlite3_bind_text(ins, 4, "generated", -1, SQLITE_STATIC);
        if (sqlite3_step(ins) != SQLITE_DONE) die(sqlite3_errmsg(db));
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    // Three rows per county in each of the three tables, 9,600 per table. The codes are plain
    // digits, so they can be joined into the SQL text. Years run from 2010 to 2024 and may repeat
    // within a county.
    for (const auto& fips : g.fips) {
        for (int k = 0; k < 3; ++k) {
            const std::string year = std::to_string(2010 + rng() % 15);
            exec(db, "INSERT INTO pfas_sites VALUES('" + fips + "', 'site', 'water', " + std::to_string(rng() % 100) + ")");
            exec(db, "INSERT INTO disasters VALUES('" + fips + "', " + year + ", 'flood', 1)");
            exec(db, "INSERT INTO elections VALUES('" + fips + "', " + year + ", 0.4, 0.6)");
        }
    }
    exec(db, "COMMIT");
    // Building the indexes after the rows sorts each table once instead of updating the indexes on
    // every insert.
    if (indexes) exec(db, kIndexes);
    // Runs last so that the statistics describe the final rows and indexes. They are stored in the
    // database itself and so travel with the image to the query planner.
    exec(db, "ANALYZE");

    sqlite3_int64 size = 0;
    // With flags 0 SQLite returns a separate allocation, which is copied into the image and
    // released with sqlite3_free. The bytes are those of an ordinary database file, so --dump can
    // write them out unchanged.
    unsigned char* data = sqlite3_serialize(db, "main", &size, 0);
    if (data == nullptr) die("sqlite3_serialize");
    g.image.assign(data, data + size);
    sqlite3_free(data);
    sqlite3_close(db);
    return g;
}

// Takes samples in microseconds but the target in milliseconds; a target of 0 prints no verdict.
// The vector is a copy because it gets sorted, and it must not be empty.
void report(const std::string& what, std::vector<double> us, double target_ms) {
    std::sort(us.begin(), us.end());
    // For an even count this is the upper of the two middle samples: index 500 of 1,000.
    const double median = us[us.size() / 2];
    // 1,000 samples give index 990, 200 give 198, and a single sample gives index 0, the same
    // value as the median.
    const double p99 = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    std::cout << std::left << std::setw(36) << what << std::right << std::fixed << std::setprecision(3)
              << " median " << std::setw(8) << median / 1000 << " ms   p99 " << std::setw(8) << p99 / 1000 << " ms";
    if (target_ms > 0) {
        std::cout << std::setprecision(0) << "   target < " << target_ms << " ms: median "
                  << (median / 1000 < target_ms ? "within" : "OVER") << ", p99 " << (p99 / 1000 < target_ms ? "within" : "OVER");
    }
    std::cout << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 1000;
    bool indexes = true;
    std::string dump;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // At least one run is kept, since report() needs a sample; text that isn't a number counts
        // as 0 and becomes 1. A flag that lacks its value falls through to the usage message.
        if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--no-indexes") indexes = false;
        else if (a == "--dump" && i + 1 < argc) dump = argv[++i];
        else die("usage: bench-commands [--runs N] [--no-indexes] [--dump FILE]");
    }

    const Generated g = generate(indexes);
    if (!dump.empty() && !qv::write_file_atomic(dump, g.image)) die("cannot write " + dump);
    // The process id keeps benchmarks that run at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("qv-bench-commands-" + std::to_string(::getpid()));
    auto state = qv::app::make_app_state(dir, std::nullopt);
    if (!state) die(state.error().describe());
    // The hash covers the uncompressed image, not the compressed body that is stored behind the
    // header.
    const qv::PackHeader header{1, 2026, "us-2026", "generated", qv::sha256_hex(g.image)};
    auto body = qv::zstd_compress(g.image, 3);
    if (!body) die(body.error().describe());
    fs::create_directories(dir / "packs");
    if (!qv::write_file_atomic(qv::app::pack_file_path(**state, 2026), qv::assemble_pack(qv::pack_header_json(header), *body))) {
        die("cannot write the pack");
    }
    // Generating, compressing and writing the pack are finished by now, so this measures the
    // opening alone.
    const auto t0 = Clock::now();
    auto opened = qv::app::open_pack_year(**state, 2026);
    if (!opened) die(opened.error().describe());
    const double open_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();

    qv::app::Runtime runtime;
    const qv::app::CommandContext ctx{**state, runtime, nullptr};
    // The reply is read as soon as dispatch_command returns, so this works only for commands that
    // answer before then. A failed command ends the benchmark, which keeps error replies out of
    // the timings.
    auto call = [&](const char* name, Json args) {
        qv::app::CommandReply out;
        qv::app::dispatch_command(ctx, {name, std::move(args), {}}, [&](qv::app::CommandReply r) { out = std::move(r); });
        if (!out.ok) die(std::string(name) + ": " + out.value.get<std::string>());
        return out;
    };
    // Each call is timed on its own, because a percentile can't be taken from a total. Whatever
    // the lambda does is included, such as building the JSON arguments.
    auto time = [&](int n, auto&& once) {
        std::vector<double> us;
        us.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const auto start = Clock::now();
            once(i);
            us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        return us;
    };

    std::cout << "pack: " << g.image.size() / 1024 << " KiB image, " << body->size() / 1024 << " KiB container, "
              << (indexes ? "with" : "WITHOUT") << " indexes; open_pack " << std::fixed << std::setprecision(1)
              << open_ms << " ms\n";
    std::size_t hits = 0;
    // The stride scatters the lookups so that neighbouring rows aren't read in turn: call 1 takes
    // index 1519, call 2 index 3038. As 7919 shares no factor with 3200, the first 3,200 calls
    // reach every county once.
    report("get_county", time(runs, [&](int i) { call("get_county", {{"fips", g.fips[static_cast<std::size_t>(i * 7919) % g.fips.size()]}}); }), 1);
    // The query is the same each time, so the count kept from the last call stands for all of
    // them.
    report("search(\"san\")", time(runs, [&](int) { hits = call("search", {{"q", "san"}}).value.size(); }), 5);
    // This and the commands below run a fifth as often, 200 times by default and at least once.
    report("county_metrics(\"score_overall\")", time(std::max(1, runs / 5), [&](int) { call("county_metrics", {{"metric", "score_overall"}}); }), 10);
    report("county_categories(\"settlement\")", time(std::max(1, runs / 5), [&](int) { call("county_categories", {{"field", "settlement"}}); }), 0);
    report("get_state", time(std::max(1, runs / 5), [&](int i) { const int s = i % 50;
        call("get_state", {{"abbr", std::string{static_cast<char>('A' + s / 26), static_cast<char>('A' + s % 26)}}}); }), 0);
    std::cout << "search(\"san\") answered " << hits << " hits\n";
    {
        // How much the search had to look at.
        qv::app::with_pack_slot(**state, [](std::optional<qv::app::OpenPack>& slot) {
            // These counts run after the timings and don't affect them. They use the connection
            // that open_pack_year placed in the slot; a failed query prints a question mark
            // instead of ending the run.
            auto n = [&](const char* sql) {
                auto rows = qv::query_rows(slot->conn.get(), sql);
                return rows ? (*rows)[0]["n"].dump() : std::string("?");
            };
            // The patterns differ: counties match "san" anywhere in the full name, cities only at
            // the start. LIKE ignores ASCII case, so "San " and "Santa " both match.
            std::cout << "  matching: " << n("SELECT count(*) AS n FROM counties WHERE full_name LIKE '%san%'")
                      << " counties, " << n("SELECT count(*) AS n FROM cities WHERE name LIKE 'san%'") << " cities\n";
        });
    }

    fs::remove_all(dir);
    return 0;
}
