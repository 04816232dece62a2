// Commands from many threads at once: data commands while packs are imported
// and reopened, and guides and plans exported meanwhile. Every answer must be
// one that a lone caller gets from one of the packs: a command never sees two
// packs, and no answer is lost. scripts/test-sanitizers runs these under
// ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app_fixture.hpp"
#include "qv/guides/typst_render.hpp"
#include "support/fixture.hpp"

using namespace qv::app;
using namespace qv::app::testing;
namespace fs = std::filesystem;
using qv::Json;

namespace {

// The second pack: another year, and different figures wherever the reads
// below look.
const std::string kOtherPackSql = std::string(kSamplePackSql) + R"sql(
UPDATE meta SET value = '2027' WHERE key = 'year';
UPDATE meta SET value = 'TX' WHERE key = 'scope';
UPDATE counties SET name = name || ' B', population = population + 1, settlement = 'remote';
UPDATE cities SET population = population * 2;
INSERT INTO states VALUES ('01', 'AL', 'Alabama', 'Montgomery');
INSERT INTO zdop_stages VALUES (3, 'Move');
)sql";

struct Request {
    std::string name;
    Json args;
};

const std::vector<Request>& reads() {
    static const std::vector<Request> r = {
        {"get_county", {{"fips", "48001"}}},
        {"get_state", {{"abbr", "TX"}}},
        {"search", {{"q", "al"}}},
        {"list_states", Json::object()},
        {"county_metrics", {{"metric", "population"}}},
        {"county_categories", {{"field", "settlement"}}},
        {"library_status", Json::object()},
        {"zdop_stages", Json::object()},
    };
    return r;
}

// Answers seen that are not among the allowed ones, kept for the report.
class Unexpected {
public:
    void check(const std::string& what, const std::set<std::string>& allowed, const std::string& got) {
        if (allowed.contains(got)) return;
        std::lock_guard lock(mutex_);
        if (seen_.size() < 5) seen_.push_back(what + " answered " + got);
    }
    std::vector<std::string> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> seen_;
};

class Concurrency : public ::testing::Test {
protected:
    void SetUp() override {
        qv::guides::set_typst_sidecar_dir(QV_SIDECAR_DIR);
        pack_a = app.dir.path() / "a.qvpack";
        pack_b = app.dir.path() / "b.qvpack";
        write_bytes(pack_a, qv::testing::make_pack(qv::testing::sqlite_image(kSamplePackSql), 2026));
        write_bytes(pack_b, qv::testing::make_pack(qv::testing::sqlite_image(kOtherPackSql), 2027));
        for (const char* name : {"guide.pdf", "plan-1.pdf", "plan-2.pdf", "plan-3.pdf", "plan-4.pdf"}) {
            app.state->granted_paths.grant((app.dir.path() / name).string());
        }
    }

    std::string out(const char* name) const { return (app.dir.path() / name).string(); }

    // What one caller gets from each pack alone, request by request.
    void learn_answers() {
        for (const auto& pack : {pack_a, pack_b}) {
            const auto opened = app.call("import_pack_file", {{"packPath", pack.string()}});
            ASSERT_TRUE(opened.ok) << text(opened);
            imported[pack.string()] = text(opened);
            reopened.insert(text(opened));
            for (std::size_t i = 0; i < reads().size(); ++i) {
                allowed[i].insert(text(app.call(reads()[i].name, reads()[i].args)));
            }
            guide_answers.insert(text(guide()));
        }
        for (std::size_t i = 0; i < reads().size(); ++i) {
            ASSERT_EQ(allowed[i].size(), 2u) << reads()[i].name << " should tell the packs apart";
        }
    }

    CommandReply guide() { return app.call("export_guide", {{"sku", "guide:county:48001"}, {"path", out("guide.pdf")}}); }
    CommandReply plan(const char* name) { return app.call("export_plan", {{"planJson", "{}"}, {"path", out(name)}}); }

    TestApp app;
    fs::path pack_a, pack_b;
    std::map<std::size_t, std::set<std::string>> allowed;
    std::map<std::string, std::string> imported;  // pack file -> its import's answer
    std::set<std::string> reopened;
    std::set<std::string> guide_answers;
    Unexpected unexpected;
};

}  // namespace

// Readers on several threads, one thread importing and reopening the two
// packs in turn, and one exporting guides (which hold the pack for the whole
// build) and plans.
TEST_F(Concurrency, DataCommandsWhilePacksSwapAndGuidesExport) {
    learn_answers();

    std::atomic<bool> done{false};
    std::atomic<int> answered{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            for (std::size_t n = 0; n < 120 || !done; ++n) {
                const std::size_t i = (n + static_cast<std::size_t>(t)) % reads().size();
                unexpected.check(reads()[i].name, allowed.at(i), text(app.call(reads()[i].name, reads()[i].args)));
                ++answered;
            }
        });
    }
    std::thread swapper([&] {
        for (int n = 0; n < 30; ++n) {
            const auto& pack = n % 2 ? pack_a : pack_b;
            unexpected.check("import_pack_file", {imported.at(pack.string())},
                             text(app.call("import_pack_file", {{"packPath", pack.string()}})));
            const int year = n % 3 ? 2026 : 2027;
            unexpected.check("open_pack", reopened, text(app.call("open_pack", {{"year", year}})));
        }
    });
    std::thread exporter([&] {
        for (int n = 0; n < 3; ++n) unexpected.check("export_guide", guide_answers, text(guide()));
        const auto reply = plan("plan-1.pdf");
        unexpected.check("export_plan", {R"({"pages":7,"path":")" + out("plan-1.pdf") + R"("})"}, text(reply));
    });
    swapper.join();
    exporter.join();
    done = true;
    for (auto& r : readers) r.join();

    EXPECT_EQ(unexpected.seen(), std::vector<std::string>{});
    EXPECT_GE(answered.load(), 4 * 120);
}

// Exports sent together all answer, each with its own file; the plan
// remembered last is one of them.
TEST_F(Concurrency, ParallelExportsAllAnswer) {
    ASSERT_TRUE(app.call("import_pack_file", {{"packPath", pack_a.string()}}).ok);
    const std::string lone_guide = text(guide());

    std::vector<std::promise<CommandReply>> promises(6);
    std::vector<std::future<CommandReply>> replies;
    for (auto& p : promises) replies.push_back(p.get_future());
    const std::vector<std::string> plans = {out("plan-1.pdf"), out("plan-2.pdf"), out("plan-3.pdf"),
                                            out("plan-4.pdf")};
    for (std::size_t i = 0; i < promises.size(); ++i) {
        CommandRequest request = i < plans.size()
                                     ? CommandRequest{"export_plan", Json{{"planJson", "{}"}, {"path", plans[i]}}, {}}
                                     : CommandRequest{"export_guide",
                                                      Json{{"sku", "guide:county:48001"}, {"path", out("guide.pdf")}},
                                                      {}};
        ASSERT_TRUE(dispatch_command(app.context(), std::move(request),
                                     [&p = promises[i]](CommandReply r) { p.set_value(std::move(r)); }));
    }
    for (std::size_t i = 0; i < replies.size(); ++i) {
        const std::string got = text(replies[i].get());
        if (i < plans.size()) {
            EXPECT_EQ(got, R"({"pages":7,"path":")" + plans[i] + R"("})");
            const auto bytes = read_bytes(plans[i]);
            ASSERT_GE(bytes.size(), 4u);
            EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "%PDF");
        } else {
            EXPECT_EQ(got, lone_guide);
        }
    }
    std::lock_guard lock(app.state->plan_mutex);
    ASSERT_TRUE(app.state->last_plan_path);
    EXPECT_NE(std::find(plans.begin(), plans.end(), app.state->last_plan_path->string()), plans.end());
}
