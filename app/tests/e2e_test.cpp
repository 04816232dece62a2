// End to end on Xvfb: the real window with the real pages and the real
// command table over a free pack; and the development server's address
// opened in a plain web view, which runs in desktop mode against the same
// native side.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>

#include "app_fixture.hpp"
#include "qv/app/desktop.hpp"
#include "qv/app/runtime.hpp"
#include "qv/shell/serve.hpp"
#include "support/fixture.hpp"
#include "ui_assets.hpp"
#include "window_support.hpp"

namespace fs = std::filesystem;
using qv::Json;

namespace {

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        free_pack = dir.path() / "free-2026.sqlite";
        qv::app::testing::write_bytes(free_pack, qv::testing::sqlite_image(qv::app::testing::kSamplePackSql));
    }
    std::unique_ptr<qv::shell::App> make_app(std::shared_ptr<qv::shell::DialogBackend> dialogs) {
        auto app = std::make_unique<qv::shell::App>(
            qv::app::build_context_on_big_stack([] { return qv::app::build_context(qv::generated::ui_assets()); }),
            qv::app::dispatch_command, &runtime);
        qv::app::register_plugins(*app, std::move(dialogs));
        return app;
    }
    qv::shell::SetupHook setup() {
        return [this](qv::shell::App& a) { return qv::app::setup_app(a, {dir.path() / "data", free_pack, {}, {}}); };
    }
    std::vector<Json> run(const std::vector<std::string>& scripts, const std::function<void(qv::shell::Window&)>& on_open = nullptr) {
        auto app = make_app(std::make_shared<qv::shell::ScriptedDialogs>());
        return qv::shell::testing::run_in_page(*app, scripts, on_open, setup());
    }

    qv::app::testing::TempDir dir;
    fs::path free_pack;
    qv::app::Runtime runtime{2, 2};
};

TEST_F(EndToEnd, TheWindowAnswersLibraryStatusThroughTheBridge) {
    const fs::path artifact = fs::path(QV_TEST_ARTIFACTS) / "quorvel-window.png";
    fs::create_directories(artifact.parent_path());
    fs::remove(artifact);
    auto app = make_app(std::make_shared<qv::shell::ScriptedDialogs>());
    bool saved = false;
    auto r = qv::shell::testing::run_in_page(
        *app,
        {
            "return [document.title, document.documentElement.dataset.theme, location.href,"
            " document.querySelector('#app.app') !== null];",
            "return await __QUORVEL__.invoke('library_status');",
            "return await __QUORVEL__.invoke('plugin:window|set_size', {width: 800, height: 600});",
            "return await __QUORVEL__.invoke('plugin:opener|open_url', {url: 'file:///etc/passwd'});",
            "return await __QUORVEL__.invoke('plugin:app|version');",
            "return await __QUORVEL__.invoke('get_county', {fips: '48001'}).then((c) => c.name);",
            "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return true;",
        },
        nullptr, setup(),
        [&](qv::shell::Window& w) { saved = qv::shell::testing::save_snapshot(w, artifact.string()); });
    EXPECT_TRUE(saved);
    EXPECT_TRUE(fs::exists(artifact));
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[0], (Json{{"ok", {"Quorvel · Ondrel Map, plans and off-grid systems", "light",
                                  "qv://localhost/index.html", true}}}));
    ASSERT_TRUE(r[1].contains("ok")) << r[1].dump();
    EXPECT_EQ(r[1]["ok"]["free"], true);
    EXPECT_EQ(r[1]["ok"]["active_year"], nullptr);  // the free pack is not an installed year
    EXPECT_EQ(r[2], (Json{{"error", "plugin:window|set_size not allowed in the window \"main\""}}));
    EXPECT_EQ(r[3], (Json{{"error", "not allowed to open the address file:///etc/passwd"}}));
    EXPECT_EQ(r[4], (Json{{"ok", "0.1.8"}}));
    EXPECT_EQ(r[5], (Json{{"ok", "Anderson"}}));
}

TEST_F(EndToEnd, TheStoredThemeDecidesTheFirstPaint) {
    const std::vector<Json> stored{Json{{"ok", true}}}, dark{Json{{"ok", "dark"}}}, light{Json{{"ok", "light"}}};
    EXPECT_EQ(run({"localStorage.setItem('quorvel.theme.v2', JSON.stringify('dark')); return true;"}), stored);
    EXPECT_EQ(run({"return document.documentElement.dataset.theme;"}), dark);
    // The word without JSON quotes is not a theme: the page stays light.
    EXPECT_EQ(run({"localStorage.setItem('quorvel.theme.v2', 'dark'); return true;"}), stored);
    EXPECT_EQ(run({"return document.documentElement.dataset.theme;"}), light);
}

TEST_F(EndToEnd, TheServedAddressRunsInDesktopModeInAPlainWebView) {
    auto dialogs = std::make_shared<qv::shell::ScriptedDialogs>();
    auto app = make_app(dialogs);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    ASSERT_TRUE(app->setup_plugins());
    ASSERT_TRUE(qv::app::setup_app(*app, {dir.path() / "data", free_pack, {}, {}}));
    auto server = qv::shell::HttpServer::start(*app, 0, "", dialogs);
    ASSERT_TRUE(server);

    struct Page {
        GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
        std::string result;
    } page;
    WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    g_object_ref_sink(view);
    GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(view));
    gtk_widget_show_all(win);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent e, gpointer data) {
                         if (e != WEBKIT_LOAD_FINISHED) return;
                         const char* body =
                             "try { const s = await window.__QUORVEL__.invoke('library_status');"
                             " await window.__QUORVEL__.invoke('plugin:dialog|save', {options: {defaultPath: 'g.pdf'}});"
                             " const got = []; await window.__QUORVEL__.listen('ping', (e) => got.push(e.payload));"
                             " await new Promise((r) => setTimeout(r, 300));"
                             " await window.__QUORVEL__.emit('ping', 'pong');"
                             " for (let i = 0; i < 40 && !got.length; i++) await new Promise((r) => setTimeout(r, 50));"
                             " return JSON.stringify({free: s.free, got, saved: await window.__QUORVEL__.invoke("
                             "'plugin:dialog|save', {})}); }"
                             " catch (e) { return JSON.stringify({error: String(e)}); }";
                         webkit_web_view_call_async_javascript_function(
                             v, body, -1, nullptr, nullptr, nullptr, nullptr,
                             [](GObject* o, GAsyncResult* res, gpointer d) {
                                 auto* p = static_cast<Page*>(d);
                                 JSCValue* value =
                                     webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(o), res, nullptr);
                                 if (value) {
                                     gchar* text = jsc_value_to_string(value);
                                     p->result = text ? text : "";
                                     g_free(text);
                                     g_object_unref(value);
                                 }
                                 g_main_loop_quit(p->loop);
                             },
                             data);
                     }),
                     &page);
    g_timeout_add_seconds(60, [](gpointer l) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(l));
        return G_SOURCE_REMOVE;
    }, page.loop);
    dialogs->push("/tmp/answer.pdf");  // taken by the first save; the second answers as cancelled
    webkit_web_view_load_uri(view, (*server)->address().c_str());
    g_main_loop_run(page.loop);
    EXPECT_EQ(Json::parse(page.result, nullptr, false),
              (Json{{"free", true}, {"got", {"pong"}}, {"saved", nullptr}}));
    gtk_widget_destroy(win);
    g_object_unref(view);
    g_main_loop_unref(page.loop);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    auto home = fs::temp_directory_path() / ("qv-e2e-home-" + std::to_string(::getpid()));
    fs::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    int rc = RUN_ALL_TESTS();
    fs::remove_all(home);
    return rc;
}
