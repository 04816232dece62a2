// The real window on Xvfb: the bridge, commands and plugins through fetch,
// events, the content security policy, navigation lock-down, website data
// and downloads.
#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "qv/app/runtime.hpp"
#include "qv/shell/plugins.hpp"
#include "test_assets.hpp"
#include "window_support.hpp"

namespace fs = std::filesystem;
using qv::Json;
using qv::app::CommandReply;
using qv::shell::testing::run_in_page;

namespace {

bool fake_handler(const qv::app::CommandContext&, qv::app::CommandRequest req, qv::app::ReplyFn reply) {
    if (req.name == "echo") {
        Json headers = Json::object();
        for (const auto& [k, v] : req.headers) headers[k] = v;
        reply(CommandReply::success({{"body", std::get<Json>(req.body)}, {"headers", headers}}));
    } else if (req.name == "raw") {
        if (!std::holds_alternative<qv::Bytes>(req.body)) {
            reply(CommandReply::error("expected raw bytes"));
        } else {
            reply(CommandReply{true, Json(), std::get<qv::Bytes>(req.body)});
        }
    } else if (req.name == "slow") {
        std::thread([reply] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            reply(CommandReply::success("slow"));
        }).detach();
    } else if (req.name == "fails") {
        reply(CommandReply::error("No data pack is open"));
    } else {
        return false;
    }
    return true;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = fs::temp_directory_path() / ("qv-window-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home);
        fs::create_directories(home);
        data = home / "data";
        fs::create_directories(data);
        app = make_app();
    }
    void TearDown() override {
        app.reset();
        fs::remove_all(home);
    }
    std::unique_ptr<qv::shell::App> make_app() {
        auto a = std::make_unique<qv::shell::App>(
            qv::shell::Context{&qv::shell::compiled_config(), &qv::shell::PermissionSet::compiled(),
                               &qv::generated::test_assets()},
            fake_handler, &runtime);
        a->manage(std::make_unique<qv::app::AppState>());
        a->set_app_data_dir(data);
        a->add_plugin(qv::shell::make_app_plugin());
        a->add_plugin(qv::shell::make_event_plugin());
        a->set_launcher([this](const std::string& uri) -> qv::Result<void> {
            launched.push_back(uri);
            return {};
        });
        a->add_plugin(qv::shell::make_opener_plugin());
        a->add_plugin(qv::shell::make_process_plugin());
        return a;
    }
    static Json ok(Json v) { return Json{{"ok", std::move(v)}}; }
    static Json err(std::string v) { return Json{{"error", std::move(v)}}; }

    qv::app::Runtime runtime{2, 2};
    fs::path home, data;
    std::unique_ptr<qv::shell::App> app;
    std::vector<std::string> launched;
};

TEST_F(WindowTest, TheBridgeCarriesCommandsAndPluginCalls) {
    auto r = run_in_page(*app, {
        "return document.documentElement.dataset.bridge;",
        "return await __QUORVEL__.invoke('echo', {q: 'x'}, {headers: {'x-path': '/tmp/a b.png'}});",
        "return Array.from(new Uint8Array(await __QUORVEL__.invoke('raw', new Uint8Array([0, 1, 255]))));",
        "return Array.from(new Uint8Array(await __QUORVEL__.invoke('raw', new Blob([new Uint8Array([5, 6])]))));",
        "return await __QUORVEL__.invoke('fails');",
        "return await __QUORVEL__.invoke('nope');",
        "return await __QUORVEL__.invoke('plugin:window|set_size', {width: 10, height: 10});",
        "return await __QUORVEL__.invoke('plugin:app|version');",
        "return await __QUORVEL__.invoke('plugin:window|title');",
        "return await __QUORVEL__.invoke('plugin:opener|open_url', {url: 'file:///etc/passwd'});",
        "return await __QUORVEL__.invoke('plugin:opener|open_url', {url: 'https://example.org/'});",
        "const t = performance.now(); const all = await Promise.all([1, 2, 3].map(() => __QUORVEL__.invoke('slow')));"
        " return [all, performance.now() - t < 900];",
        "const r = await fetch('/assets/missing-zz.js'); return r.headers.get('Content-Type');",
    });
    ASSERT_EQ(r.size(), 13u);
    EXPECT_EQ(r[0], ok("object"));  // the bridge is there before the page's first script
    EXPECT_EQ(r[1]["ok"]["body"], (Json{{"q", "x"}}));
    EXPECT_EQ(r[1]["ok"]["headers"]["origin"], "qv://localhost");
    EXPECT_EQ(r[1]["ok"]["headers"]["x-path"], "/tmp/a b.png");
    EXPECT_EQ(r[2], ok({0, 1, 255}));
    EXPECT_EQ(r[3], ok({5, 6}));
    EXPECT_EQ(r[4], err("No data pack is open"));
    EXPECT_EQ(r[5], err("Command nope not found"));
    EXPECT_EQ(r[6], err("plugin:window|set_size not allowed in the window \"main\""));
    EXPECT_EQ(r[7], ok("0.1.8"));
    EXPECT_EQ(r[8], ok("Quorvel"));
    EXPECT_EQ(r[9], err("not allowed to open the address file:///etc/passwd"));
    EXPECT_EQ(r[10], ok(nullptr));
    EXPECT_EQ(r[11], ok({{"slow", "slow", "slow"}, true}));  // off the main loop, side by side
    EXPECT_EQ(r[12], ok("text/html; charset=utf-8"));
    EXPECT_EQ(launched, (std::vector<std::string>{"https://example.org/"}));
}

TEST_F(WindowTest, EventsReachThePageAndWaitForItToBeReady) {
    auto r = run_in_page(
        *app,
        {
            "for (let i = 0; i < 50 && !window.early.length; i++) await new Promise((r) => setTimeout(r, 50));"
            " return window.early;",
            "const got = []; await __QUORVEL__.listen('ping', (e) => got.push(e.payload));"
            " await __QUORVEL__.emit('ping', {n: 1}); await new Promise((r) => setTimeout(r, 300)); return got;",
            "const got = []; const off = await __QUORVEL__.listen('pong', (e) => got.push(e.payload)); await off();"
            " await __QUORVEL__.emit('pong', 1); await new Promise((r) => setTimeout(r, 300)); return got;",
        },
        // Emitted before the page exists: held until its listener is in place.
        [this](qv::shell::Window&) { app->emit("early", "queued"); });
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], ok({"queued"}));
    EXPECT_EQ(r[1], ok({{{"n", 1}}}));
    EXPECT_EQ(r[2], ok(Json::array()));
}

TEST_F(WindowTest, ThePageCannotLeaveOrRunForeignScript) {
    auto r = run_in_page(*app, {
        "location.href = 'https://example.org/'; await new Promise((r) => setTimeout(r, 500)); return location.href;",
        "return window.open('qv://localhost/index.html') === null;",
        "const s = document.createElement('script'); s.textContent = 'window.injected = 1';"
        " document.head.append(s); return window.injected === undefined;",
        "try { eval('1'); return 'eval ran'; } catch (e) { return 'blocked'; }",
    });
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0], ok("qv://localhost/index.html"));
    EXPECT_EQ(r[1], ok(true));
    EXPECT_EQ(r[2], ok(true));
    EXPECT_EQ(r[3], ok("blocked"));
}

TEST_F(WindowTest, RestartEndsTheLoopAndAsksForANewStart) {
    EXPECT_FALSE(app->restart_requested());
    run_in_page(*app, {"return await __QUORVEL__.invoke('plugin:process|restart');", "return 'still running';"});
    EXPECT_TRUE(app->restart_requested());
}

TEST_F(WindowTest, LocalStorageSurvivesARestart) {
    auto first = run_in_page(*app, {"localStorage.setItem('quorvel.test', 'kept'); return true;"});
    EXPECT_EQ(first, std::vector<Json>{ok(true)});
    app = make_app();
    auto second = run_in_page(*app, {"return localStorage.getItem('quorvel.test');"});
    EXPECT_EQ(second, std::vector<Json>{ok("kept")});
    EXPECT_TRUE(fs::is_directory(data / "webview"));
}

// A download finishes on the main loop, after the page's script has
// answered: runs the loop until the file holds `size` bytes (or 30 s pass).
std::string downloaded(const fs::path& file, std::size_t size) {
    std::string bytes;
    const gint64 until = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
    while (g_get_monotonic_time() < until) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (bytes.size() >= size) break;
        g_usleep(50 * 1000);
    }
    return bytes;
}

TEST_F(WindowTest, DownloadsLandInTheDownloadsFolder) {
    const fs::path downloads = fs::path(g_get_home_dir()) / "Downloads";
    auto r = run_in_page(*app, {
        "const a = document.createElement('a'); a.href = URL.createObjectURL(new Blob(['x,y\\n']));"
        " a.download = 'plan.csv'; document.body.append(a); a.click();"
        " await new Promise((r) => setTimeout(r, 700));"
        " const b = document.createElement('a'); b.href = 'data:image/png;base64,iVBORw0KGgo=';"
        " b.download = 'map.png'; document.body.append(b); b.click();"
        " await new Promise((r) => setTimeout(r, 1500)); return location.href;",
    });
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], ok("qv://localhost/index.html"));
    EXPECT_EQ(downloaded(downloads / "plan.csv", 4), "x,y\n");
    EXPECT_EQ(downloaded(downloads / "map.png", 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A private home: downloads, GLib's user folders and caches stay in it.
    auto home = fs::temp_directory_path() / ("qv-window-home-" + std::to_string(::getpid()));
    fs::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    int rc = RUN_ALL_TESTS();
    fs::remove_all(home);
    return rc;
}
