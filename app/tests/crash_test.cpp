// The program killed (SIGKILL) in the middle of a pack install, a
// systems-guide download and an export: the previous file stays whole, no
// half-written file is taken for a real one later, and leftovers of the
// cut-short write are ignored and cleaned.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <cstring>
#include <random>
#include <thread>

#include "app_fixture.hpp"
#include "child_process.hpp"
#include "fake_server.hpp"
#include "support/fixture.hpp"

namespace fs = std::filesystem;
using namespace qv::app::testing;
using qv::Json;

namespace {

// Wakes on a file created in a folder whose name begins with a prefix: the
// kill then lands between the creation of a temporary file and its rename.
class CreationWatch {
public:
    explicit CreationWatch(const fs::path& folder) : fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
        fs::create_directories(folder);
        ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE);
    }
    ~CreationWatch() { ::close(fd_); }
    CreationWatch(const CreationWatch&) = delete;
    CreationWatch& operator=(const CreationWatch&) = delete;

    bool wait(const std::string& prefix, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        alignas(inotify_event) char buf[8192];
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                if (e->len > 0 && std::string(e->name).starts_with(prefix)) return true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return false;
    }

private:
    int fd_;
};

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> temp_files_in(const fs::path& folder) {
    std::vector<std::string> out;
    for (auto& name : names_in(folder)) {
        if (name.find(".tmp-") != std::string::npos) out.push_back(name);
    }
    return out;
}

qv::Bytes random_bytes(std::size_t n) {
    std::mt19937_64 gen(n);
    qv::Bytes out(n);
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
        const auto v = gen();
        std::memcpy(out.data() + i, &v, 8);
    }
    return out;
}

class Crash : public ::testing::Test {
protected:
    void SetUp() override {
        free_pack = dir.path() / "free-2026.sqlite";
        write_bytes(free_pack, qv::testing::sqlite_image(kSamplePackSql));
        data = dir.path() / "data";
    }
    HeadlessChild start(const std::vector<std::pair<std::string, std::string>>& env = {}) {
        return HeadlessChild(data, free_pack, env);
    }

    TempDir dir;
    fs::path free_pack, data;
};

// Only SIGKILL's victim writes these: a kill that came after the rename
// shows as the new file in place and no temporary file.
TEST_F(Crash, APackInstallCutShortLeavesThePreviousPackInstalled) {
    const fs::path packs = data / "packs";
    const fs::path installed = packs / "us-2026.qvpack";
    const qv::Bytes old_pack = qv::testing::make_pack(qv::testing::sqlite_image(kSamplePackSql), 2026);
    // The new pack renames a county and carries 64 MiB that do not
    // compress, so that its write takes a while.
    const std::string new_sql = std::string(kSamplePackSql) +
                                "UPDATE counties SET name = 'Anderson New' WHERE fips = '48001';"
                                "CREATE TABLE filler(b BLOB);"
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 64)"
                                " INSERT INTO filler SELECT randomblob(1048576) FROM n;";
    const qv::Bytes new_image = qv::testing::sqlite_image(new_sql);
    const qv::Bytes new_pack = qv::testing::make_pack(new_image, 2026, 1);
    const fs::path picked = dir.path() / "picked.qvpack";
    write_bytes(picked, new_pack);

    bool landed = false;
    for (int attempt = 0; attempt < 6 && !landed; ++attempt) {
        write_bytes(installed, old_pack);
        CreationWatch watch(packs);
        auto app = start();
        ASSERT_EQ(app.call("get_county", {{"fips", "48001"}})["ok"]["name"], "Anderson");
        app.send("import_pack_file", {{"packPath", picked.string()}});
        ASSERT_TRUE(watch.wait("us-2026.qvpack.tmp-", std::chrono::seconds(60)));
        app.process().kill_hard();
        landed = !temp_files_in(packs).empty();
        if (!landed) {
            EXPECT_EQ(read_bytes(installed), new_pack);  // the kill came after the rename
        }
    }
    ASSERT_TRUE(landed) << "no kill landed between the temporary file's creation and its rename";

    // The previous pack is in place, whole; the leftover is not a pack.
    EXPECT_EQ(read_bytes(installed), old_pack);
    ASSERT_EQ(temp_files_in(packs).size(), 1u);
    {
        auto app = start();
        const Json status = app.call("library_status")["ok"];
        EXPECT_EQ(status["active_year"], 2026);
        EXPECT_EQ(status["free"], false);
        EXPECT_EQ(app.call("get_county", {{"fips", "48001"}})["ok"]["name"], "Anderson");
        // The next install goes through and clears the leftover.
        const Json opened = app.call("import_pack_file", {{"packPath", picked.string()}});
        EXPECT_EQ(opened["ok"]["year"], 2026) << opened.dump();
        EXPECT_EQ(app.call("get_county", {{"fips", "48001"}})["ok"]["name"], "Anderson New");
        EXPECT_EQ(app.process().stop() & 0x7f, SIGTERM);
    }
    EXPECT_EQ(names_in(packs), std::vector<std::string>{"us-2026.qvpack"});
    EXPECT_EQ(read_bytes(installed), new_pack);
}

TEST_F(Crash, ASystemsGuideCutShortIsFetchedAnewNeverAnsweredHalf) {
    FakeServer server;
    const std::string target = "/api/v1/systems_guides/solar/download";
    std::string pdf = "%PDF-1.7\n";
    const qv::Bytes filler = random_bytes(32 << 20);
    pdf.append(filler.begin(), filler.end());
    pdf += "\n%%EOF\n";
    const fs::path guides = data / "guides";
    const fs::path cached = guides / "solar.pdf";
    const std::vector<std::pair<std::string, std::string>> env = {{"QUORVEL_API", server.base()}};

    // Killed mid-transfer: the server sends 1 MiB every 10 ms.
    server.answer(target, {200, "OK", pdf, 1 << 20, 10});
    {
        auto app = start(env);
        app.send("systems_guide", {{"slug", "solar"}});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (server.body_bytes_sent() < pdf.size() / 2 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GE(server.body_bytes_sent(), pdf.size() / 2);
        app.process().kill_hard();
    }
    EXPECT_LT(server.body_bytes_sent(), pdf.size());
    EXPECT_FALSE(fs::exists(cached));
    EXPECT_TRUE(temp_files_in(guides).empty());

    // Killed while the whole download is being written to the cache.
    server.answer(target, {200, "OK", pdf});
    bool landed = false;
    for (int attempt = 0; attempt < 6 && !landed; ++attempt) {
        std::error_code ec;
        fs::remove(cached, ec);
        CreationWatch watch(guides);
        auto app = start(env);
        app.send("systems_guide", {{"slug", "solar"}});
        ASSERT_TRUE(watch.wait("solar.pdf.tmp-", std::chrono::seconds(60)));
        app.process().kill_hard();
        landed = !temp_files_in(guides).empty();
    }
    ASSERT_TRUE(landed) << "no kill landed between the temporary file's creation and its rename";
    EXPECT_FALSE(fs::exists(cached));

    // The next start fetches anew and answers the whole guide; the leftover
    // is gone with the write.
    {
        auto app = start(env);
        const Json answer = app.call("systems_guide", {{"slug", "solar"}});
        EXPECT_EQ(answer, (Json{{"ok", {{"path", cached.string()}}}}));
    }
    const qv::Bytes got = read_bytes(cached);
    EXPECT_EQ(std::string(got.begin(), got.end()), pdf);
    EXPECT_EQ(names_in(guides), std::vector<std::string>{"solar.pdf"});
    // From now on the cache answers, whatever the server says.
    server.answer(target, {500, "Internal Server Error", "down"});
    auto app = start(env);
    EXPECT_EQ(app.call("systems_guide", {{"slug", "solar"}}), (Json{{"ok", {{"path", cached.string()}}}}));
}

TEST_F(Crash, AnExportCutShortLeavesThePreviousFile) {
    const std::string previous = "%PDF-1.7\nthe previous plan\n%%EOF\n";
    const Json plan = {{"title", "Crash test plan"}};
    fs::path target;
    bool landed = false;
    for (int attempt = 0; attempt < 8 && !landed; ++attempt) {
        auto app = start();
        const Json granted = app.call("export_path", {{"name", "plan.pdf"}});
        ASSERT_TRUE(granted["ok"].is_string()) << granted.dump();
        target = granted["ok"].get<std::string>();
        write_bytes(target, qv::as_bytes(std::string_view(previous)));
        CreationWatch watch(target.parent_path());
        app.send("export_plan", {{"planJson", plan.dump()}, {"path", target.string()}});
        ASSERT_TRUE(watch.wait("plan.pdf.tmp-", std::chrono::seconds(120)))
            << app.reply(std::chrono::seconds(1)).dump();
        app.process().kill_hard();
        landed = !temp_files_in(target.parent_path()).empty();
        const qv::Bytes now = read_bytes(target);
        if (!landed) {
            EXPECT_TRUE(std::string(now.begin(), now.end()).starts_with("%PDF")) << "the kill came after the rename";
        }
    }
    ASSERT_TRUE(landed) << "no kill landed between the temporary file's creation and its rename";
    const qv::Bytes kept = read_bytes(target);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), previous);

    // The next export writes a whole PDF over it and clears the leftover.
    auto app = start();
    ASSERT_TRUE(app.call("export_path", {{"name", "plan.pdf"}})["ok"].is_string());
    const Json done = app.call("export_plan", {{"planJson", plan.dump()}, {"path", target.string()}});
    ASSERT_TRUE(done.contains("ok")) << done.dump();
    EXPECT_GE(done["ok"]["pages"].get<int>(), 1);
    const qv::Bytes written = read_bytes(target);
    const std::string text(written.begin(), written.end());
    EXPECT_TRUE(text.starts_with("%PDF-"));
    EXPECT_NE(text.find("%%EOF", text.size() - 32), std::string::npos);
    EXPECT_TRUE(temp_files_in(target.parent_path()).empty());
}

}  // namespace
