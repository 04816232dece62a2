#include "serve_load.hpp"

#include <signal.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace qv::app::testing {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// What the pack itself says, read straight from its file.
struct Truth {
    struct County {
        std::string fips;
        Json name, state, full_name;  // null where the pack has NULL
        int cities = 0;
    };
    struct State {
        std::string abbr, name;
        int counties = 0;
    };
    std::vector<County> counties;
    std::vector<State> states;  // those with a fips
    std::size_t distinct_fips = 0;
    struct Layer {
        std::string name;
        Json min, max;
        Json values;  // fips -> value
    };
    std::vector<Layer> metrics, categories;
};

class Reader {
public:
    explicit Reader(const fs::path& file) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            throw std::runtime_error("cannot open " + file.string());
        }
    }
    ~Reader() { sqlite3_close(db_); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    template <class Row>
    void each(const std::string& sql, Row row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db_) + std::string(" in ") + sql);
        }
        while (sqlite3_step(st) == SQLITE_ROW) row(st);
        sqlite3_finalize(st);
    }
    static std::string text(sqlite3_stmt* st, int i) {
        const auto* t = sqlite3_column_text(st, i);
        return t ? reinterpret_cast<const char*>(t) : "";
    }
    static Json value(sqlite3_stmt* st, int i) {
        switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER: return static_cast<double>(sqlite3_column_int64(st, i));
            case SQLITE_FLOAT: return sqlite3_column_double(st, i);
            case SQLITE_TEXT: return text(st, i);
            default: return nullptr;
        }
    }

private:
    sqlite3* db_ = nullptr;
};

Truth read_truth(const fs::path& file) {
    Reader r(file);
    Truth t;
    std::map<std::string, int> cities;
    r.each("SELECT county_fips, count(*) FROM cities GROUP BY county_fips",
           [&](sqlite3_stmt* st) { cities[Reader::text(st, 0)] = sqlite3_column_int(st, 1); });
    r.each("SELECT fips, name, state, full_name FROM counties", [&](sqlite3_stmt* st) {
        Truth::County c{Reader::text(st, 0), Reader::value(st, 1), Reader::value(st, 2), Reader::value(st, 3)};
        c.cities = cities.contains(c.fips) ? cities[c.fips] : 0;
        t.counties.push_back(std::move(c));
    });
    r.each("SELECT count(DISTINCT fips) FROM counties",
           [&](sqlite3_stmt* st) { t.distinct_fips = static_cast<std::size_t>(sqlite3_column_int64(st, 0)); });
    r.each("SELECT s.abbr, s.name, (SELECT count(*) FROM counties c WHERE c.state = s.abbr) FROM states s"
           " WHERE s.fips != ''",
           [&](sqlite3_stmt* st) {
               t.states.push_back({Reader::text(st, 0), Reader::text(st, 1), sqlite3_column_int(st, 2)});
           });

    std::vector<std::string> columns;
    r.each("SELECT name FROM pragma_table_info('counties')", [&](sqlite3_stmt* st) { columns.push_back(Reader::text(st, 0)); });
    auto has = [&](const std::string& c) { return std::find(columns.begin(), columns.end(), c) != columns.end(); };
    auto layer = [&](const std::string& name, const std::string& expr) {
        Truth::Layer l{name, nullptr, nullptr, Json::object()};
        r.each("SELECT fips, " + expr + " FROM counties", [&](sqlite3_stmt* st) {
            Json v = Reader::value(st, 1);
            if (v.is_number()) {
                if (l.min.is_null() || v.get<double>() < l.min.get<double>()) l.min = v;
                if (l.max.is_null() || v.get<double>() > l.max.get<double>()) l.max = v;
            }
            l.values[Reader::text(st, 0)] = std::move(v);
        });
        return l;
    };
    for (const char* m : {"population", "pop_density", "land_cost_per_acre", "rainfall_in", "score_overall"}) {
        if (has(m)) t.metrics.push_back(layer(m, std::string("\"") + m + "\""));
    }
    if (has("hazards")) {
        // Commas plus one; an unknown (NULL) list stays unknown.
        t.metrics.push_back(layer("hazards_count",
                                  "CASE WHEN hazards IS NULL THEN NULL WHEN hazards = '' THEN 0 ELSE length(hazards) - "
                                  "length(replace(hazards, ',', '')) + 1 END"));
    }
    // Only columns of text (or nothing): their text form is the value itself.
    for (const char* f : {"lean", "settlement", "thow_status", "composting_status", "state"}) {
        if (!has(f)) continue;
        int other = 0;
        r.each(std::string("SELECT count(*) FROM counties WHERE typeof(\"") + f + "\") NOT IN ('text', 'null')",
               [&](sqlite3_stmt* st) { other = sqlite3_column_int(st, 0); });
        if (other == 0) t.categories.push_back(layer(f, std::string("\"") + f + "\""));
    }
    return t;
}

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// One data command and the check of its answer against the pack.
struct Probe {
    std::string command;
    Json args;
    std::function<std::string(const Json&)> check;  // empty when right, else what is wrong
};

Probe make_probe(const Truth& t, std::size_t index, unsigned seed) {
    std::mt19937 gen(static_cast<unsigned>(index) * 2654435761u + seed);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(gen); };
    static constexpr const char* kMix[] = {"get_county", "search", "get_county", "get_state",         "search",
                                           "get_county", "county_metrics", "get_county", "county_categories",
                                           "list_states"};
    const std::string command = kMix[index % std::size(kMix)];
    if (command == "get_county") {
        const auto& c = t.counties[pick(t.counties.size())];
        return {command, {{"fips", c.fips}}, [c](const Json& a) -> std::string {
                    if (!a.is_object()) return "not an object";
                    if (a.value("name", Json()) != c.name || a.value("state", Json()) != c.state ||
                        a.value("full_name", Json()) != c.full_name) {
                        return "another county";
                    }
                    if (!a["cities"].is_array() || a["cities"].size() != static_cast<std::size_t>(c.cities)) return "cities";
                    for (const char* k : {"zoning", "pfas", "disasters", "elections"}) {
                        if (!a[k].is_array()) return std::string("no list ") + k;
                    }
                    return {};
                }};
    }
    if (command == "search") {
        const auto& c = t.counties[pick(t.counties.size())];
        const std::string q = c.name.is_string() ? c.name.get<std::string>() : c.fips;
        return {command, {{"q", q}}, [q, c](const Json& a) -> std::string {
                    if (!a.is_array() || a.empty() || a.size() > 20) return "not 1 to 20 hits";
                    bool found = false;
                    for (const auto& hit : a) {
                        const std::string kind = hit.value("kind", "");
                        const std::string label = lower(hit.value("label", ""));
                        if (kind == "county" && label.find(lower(q)) == std::string::npos) return "a county that does not match";
                        if (kind == "city" && !label.starts_with(lower(q))) return "a city that does not match";
                        if (kind != "county" && kind != "city" && kind != "state") return "a hit of another kind";
                        found = found || (kind == "county" && hit["id"] == c.fips);
                    }
                    // The county is among the hits unless twenty others crowd it out.
                    if (!found && a.size() < 20) return "the county is missing";
                    return {};
                }};
    }
    if (command == "get_state") {
        const auto& s = t.states[pick(t.states.size())];
        return {command, {{"abbr", s.abbr}}, [s](const Json& a) -> std::string {
                    if (!a.is_object() || a.value("name", Json()) != s.name) return "another state";
                    if (!a["counties"].is_array() || a["counties"].size() != static_cast<std::size_t>(s.counties)) {
                        return "counties";
                    }
                    return {};
                }};
    }
    if (command == "county_metrics" || command == "county_categories") {
        const bool metric = command == "county_metrics";
        const auto& layers = metric ? t.metrics : t.categories;
        const auto& l = layers[pick(layers.size())];
        std::vector<std::string> sample;
        for (int i = 0; i < 8; ++i) sample.push_back(t.counties[pick(t.counties.size())].fips);
        const std::size_t n = t.distinct_fips;
        return {command, {{metric ? "metric" : "field", l.name}}, [&l, sample, n, metric](const Json& a) -> std::string {
                    if (!a.is_object() || !a["values"].is_object() || a["values"].size() != n) return "values";
                    if (metric && (a["min"] != l.min || a["max"] != l.max || a["metric"] != l.name)) return "range";
                    if (!metric && a["field"] != l.name) return "field";
                    for (const auto& f : sample) {
                        if (a["values"][f] != l.values[f]) {
                            return "the value of " + f + ": " + a["values"][f].dump() + " where the pack has " + l.values[f].dump();
                        }
                    }
                    return {};
                }};
    }
    const std::size_t states = t.states.size();
    return {"list_states", Json::object(), [states](const Json& a) -> std::string {
                return a.is_array() && a.size() == states ? "" : "states";
            }};
}

bool is_pdf_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[4] = {};
    return in.read(head, 4) && std::string(head, 4) == "%PDF";
}

}  // namespace

LoadReport run_load(const ServeChild& serve, const fs::path& pack_file, const LoadOptions& options) {
    const Truth truth = read_truth(pack_file);
    if (truth.counties.empty() || truth.states.empty() || truth.metrics.empty() || truth.categories.empty()) {
        throw std::runtime_error("the pack has too little to check against");
    }
    LoadReport report;
    std::mutex mutex;
    const auto start = Clock::now();

    std::vector<std::thread> exports;
    std::vector<LoadReport::Export> results(options.guide_skus.size() + static_cast<std::size_t>(options.plans));
    for (std::size_t i = 0; i < results.size(); ++i) {
        exports.emplace_back([&, i] {
            auto& r = results[i];
            const bool guide = i < options.guide_skus.size();
            r.what = guide ? "export_guide " + options.guide_skus[i] : "export_plan " + std::to_string(i);
            const auto t0 = Clock::now();
            const Json granted = serve.call("export_path", {{"name", "load-" + std::to_string(i) + ".pdf"}});
            if (!granted.is_string()) {
                r.answer = granted.dump();
                return;
            }
            const std::string path = granted.get<std::string>();
            const Json plan = {{"title", "Load plan " + std::to_string(i)}};
            const Json answer = guide ? serve.call("export_guide", {{"sku", options.guide_skus[i]}, {"path", path}})
                                      : serve.call("export_plan", {{"planJson", plan.dump()}, {"path", path}});
            r.seconds = seconds_since(t0);
            r.answer = answer.dump().substr(0, 300);
            r.ok = answer.is_object() && answer.contains("pages") && answer["pages"].is_number_integer() &&
                   answer["pages"].get<int>() >= 1 && answer.value("path", "") == path && is_pdf_file(path);
        });
    }

    std::atomic<int> next{0};
    std::vector<std::thread> clients;
    const auto commands_start = Clock::now();
    for (int c = 0; c < options.clients; ++c) {
        clients.emplace_back([&] {
            std::vector<double> latencies;
            for (int i; (i = next++) < options.commands;) {
                const Probe p = make_probe(truth, static_cast<std::size_t>(i), options.seed);
                const auto t0 = Clock::now();
                const auto http = serve.ipc(p.command, p.args.dump());
                latencies.push_back(seconds_since(t0) * 1000);
                std::string wrong;
                if (http.status != 200) {
                    wrong = "status " + std::to_string(http.status) + ": " +
                            (http.status == 0 ? http.error : http.body.substr(0, 200)) + " after " +
                            std::to_string(std::lround(latencies.back() / 1000)) + " s";
                } else {
                    wrong = p.check(Json::parse(http.body, nullptr, false));
                }
                std::lock_guard lock(mutex);
                ++report.by_command[p.command];
                if (wrong.empty()) {
                    ++report.commands_ok;
                } else {
                    ++report.wrong_count;
                    if (report.wrong.size() < 20) report.wrong.push_back(p.command + " " + p.args.dump() + ": " + wrong);
                }
            }
            std::lock_guard lock(mutex);
            report.latencies_ms.insert(report.latencies_ms.end(), latencies.begin(), latencies.end());
        });
    }
    for (auto& t : clients) t.join();
    report.commands_seconds = seconds_since(commands_start);
    for (auto& t : exports) t.join();
    report.total_seconds = seconds_since(start);
    report.exports = std::move(results);
    std::sort(report.latencies_ms.begin(), report.latencies_ms.end());
    return report;
}

}  // namespace qv::app::testing
