/*
 * Checks how the desktop program starts, from single functions up to the finished program run as a
 * child process. The middle part builds an App, runs setup_app with folders of its own and follows
 * deep links from plugin to page event. Environment variables and std::cerr belong to the whole
 * process, so tests that change them put them back or unset them before going on. No GTK loop runs
 * here, so tests that expect a hand-over from a second start must turn the GLib main context
 * themselves. The last test reads the embedded pages.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <glib.h>

#include <cstdlib>
#include <future>
#include <map>
#include <sstream>

#include "app_fixture.hpp"
#include "qv/app/desktop.hpp"
#include "qv/app/pack_store.hpp"
#include "qv/app/runtime.hpp"
#include "qv/shell/plugins.hpp"
#include "qv/shell/single_instance.hpp"
#include "support/fixture.hpp"
#include "ui_assets.hpp"

namespace fs = std::filesystem;
using qv::Json;
using qv::app::testing::TempDir;

namespace {

TEST(WindowFit, FittedSizesForCommonMonitors) {
    struct Case {
        unsigned w, h;
        double scale, width, height;
        bool resize;
    } cases[] = {
        {1920, 1080, 1.0, 1380, 880, false},   {3840, 2160, 1.5, 1380, 880, false},
        {1600, 900, 1.0, 1380, 810, true},     {1366, 768, 1.0, 1284.04, 700, true},
        {1280, 800, 1.0, 1203.2, 720, true},   {2560, 1440, 2.0, 1203.2, 700, true},
        {1024, 768, 1.0, 1100, 700, true},
    };
    for (const auto& c : cases) {
        auto fit = qv::app::fit_window(c.w, c.h, c.scale);
        // The widths are products with a fraction, so they are compared with a small tolerance and
        // not bit for bit.
        EXPECT_NEAR(fit.width, c.width, 1e-9) << c.w << "x" << c.h << "@" << c.scale;
        EXPECT_NEAR(fit.height, c.height, 1e-9) << c.w << "x" << c.h << "@" << c.scale;
        EXPECT_EQ(fit.resize, c.resize) << c.w << "x" << c.h << "@" << c.scale;
    }
}

TEST(Updater, OnlyANonBlankKeyAsksForTheUpdatePlugin) {
    EXPECT_TRUE(qv::app::updater_key_usable(Json{{"updater", {{"pubkey", "RWQ1"}}}}));
    // A blank key, a key that is not a string, a missing key, an empty object and null must all
    // give false without throwing, since the configuration may lack any of these parts.
    for (const Json& plugins : {Json{{"updater", {{"pubkey", " \t\n"}}}}, Json{{"updater", {{"pubkey", 5}}}},
                                Json{{"updater", {{"endpoints", Json::array()}}}}, Json::object(), Json()}) {
        EXPECT_FALSE(qv::app::updater_key_usable(plugins)) << plugins.dump();
    }
    // This build carries no key: it starts without updates.
    EXPECT_FALSE(qv::app::updater_key_usable(qv::shell::compiled_config().plugins));
}

TEST(Context, IsBuiltOnAThreadWithAnEightMebibyteStack) {
    std::size_t stack = 0;
    // The builder runs on the new thread and measures the stack from inside, because the calling
    // thread has a stack of its own. The result is written through a reference and read only after
    // the call has returned.
    auto ctx = qv::app::build_context_on_big_stack([&] {
        pthread_attr_t attr;
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
        return qv::app::build_context(qv::generated::ui_assets());
    });
    EXPECT_EQ(stack, 8u * 1024 * 1024);
    // Stops here on null, since the next line reads through the pointer.
    ASSERT_NE(ctx.config, nullptr);
    EXPECT_EQ(ctx.config->version, "0.1.8");
    EXPECT_NE(qv::shell::Assets(*ctx.assets).find("/index.html"), nullptr);
}

TEST(Context, AdmitsALoopbackWebApiOverPlainHttpAndNothingElse) {
    // Builds a context with the variable set as given and returns the sources of one policy
    // directive. A directive that does not exist gives an empty list, which no expectation below
    // accepts.
    auto sources = [](const char* api, const char* directive) {
        if (api) ::setenv("QUORVEL_API", api, 1);
        else ::unsetenv("QUORVEL_API");
        // The variable has to be set before the build, which reads it, and is cleared right after
        // so that later tests start without it.
        auto ctx = qv::app::build_context_on_big_stack([] { return qv::app::build_context(qv::generated::ui_assets()); });
        ::unsetenv("QUORVEL_API");
        for (const auto& d : ctx.config->csp) {
            if (d.name == directive) return d.sources;
        }
        return std::vector<std::string>{};
    };
    auto connect_src = [&](const char* api) { return sources(api, "connect-src"); };
    const std::vector<std::string> compiled = {"'self'", "ipc:", "blob:", "data:", "https:"};
    EXPECT_EQ(connect_src(nullptr), compiled);
    // The entry "https:" already covers this address, so nothing is added.
    EXPECT_EQ(connect_src("https://api.example.org"), compiled);
    // Plain http to another host is left out silently: the policy stays as compiled and the build
    // still succeeds.
    EXPECT_EQ(connect_src("http://api.example.org"), compiled);
    auto dev = compiled;
    dev.push_back("http://127.0.0.1:8787");
    EXPECT_EQ(connect_src("http://127.0.0.1:8787"), dev);
    // Listing pictures come from that service too.
    const std::vector<std::string> images = {"'self'", "data:", "blob:", "https:", "http://127.0.0.1:8787"};
    EXPECT_EQ(sources("http://127.0.0.1:8787", "img-src"), images);
    // The last entry of the list is the loopback address, so the shortened copy is the compiled
    // image policy.
    EXPECT_EQ(sources("http://api.example.org", "img-src"), std::vector<std::string>(images.begin(), images.end() - 1));
    // Each address keeps its own policy; the compiled one is untouched.
    EXPECT_EQ(connect_src(nullptr), compiled);
    EXPECT_EQ(qv::shell::csp_text(qv::shell::compiled_config().csp).find("127.0.0.1"), std::string::npos);
}

TEST(Context, AdmitsTheSimulatorServicesOnThisMachine) {
    // Like the helper above, with a second variable that holds a JSON object of service names and
    // addresses.
    auto sources = [](const char* sim, const char* api, const char* directive) {
        if (api) ::setenv("QUORVEL_API", api, 1);
        else ::unsetenv("QUORVEL_API");
        ::setenv("QV_SIM_SERVICES", sim, 1);
        auto ctx = qv::app::build_context_on_big_stack([] { return qv::app::build_context(qv::generated::ui_assets()); });
        ::unsetenv("QUORVEL_API");
        ::unsetenv("QV_SIM_SERVICES");
        for (const auto& d : ctx.config->csp) {
            if (d.name == directive) return d.sources;
        }
        return std::vector<std::string>{};
    };
    const std::vector<std::string> compiled = {"'self'", "ipc:", "blob:", "data:", "https:"};
    const char* fakes = R"({"species": "http://127.0.0.1:8790/v1", "lidar": "http://127.0.0.1:8790/x.geojson",
                            "imagery": "https://img.example.org", "soil": "http://soil.example.org"})";
    // Takes the base list by value, so the compiled list can be used again for the next
    // expectation.
    auto with = [&](std::vector<std::string> base, std::initializer_list<const char*> extra) {
        for (const char* e : extra) base.push_back(e);
        return base;
    };
    EXPECT_EQ(sources(fakes, nullptr, "connect-src"), with(compiled, {"http://127.0.0.1:8790"}));
    EXPECT_EQ(sources(fakes, nullptr, "img-src"),
              (std::vector<std::string>{"'self'", "data:", "blob:", "https:", "http://127.0.0.1:8790"}));
    // Beside a development web API, each origin once.
    EXPECT_EQ(sources(fakes, "http://127.0.0.1:8787", "connect-src"),
              with(compiled, {"http://127.0.0.1:8787", "http://127.0.0.1:8790"}));
    // The web API and the service have the same origin here, and it must still be listed only
    // once.
    EXPECT_EQ(sources(R"({"species": "http://127.0.0.1:8787"})", "http://127.0.0.1:8787", "connect-src"),
              with(compiled, {"http://127.0.0.1:8787"}));
    // Bad JSON, or only public addresses, leave the policy as compiled.
    EXPECT_EQ(sources("{oops", nullptr, "connect-src"), compiled);
    EXPECT_EQ(sources(R"({"species": "http://gbif.example.org"})", nullptr, "connect-src"), compiled);
}

TEST(ContextDeathTest, AFailingBuildExitsWith101) {
    // EXPECT_EXIT runs the statement in a child process, so ending the program there does not end
    // the test run. The build fails on the helper thread, yet the whole process must exit with
    // 101. The expected text is a pattern searched for in the error output. GoogleTest runs suites
    // whose names end in DeathTest before the others.
    EXPECT_EXIT(qv::app::build_context_on_big_stack([]() -> qv::shell::Context {
                    qv::shell::AssetTable empty{};
                    return qv::app::build_context(empty);
                }),
                ::testing::ExitedWithCode(101),
                "the generated context panicked during creation: the window's page index.html is not among the "
                "embedded assets");
}

// Holds an app whose plugins are set up but on which setup_app has not run yet, so each test can
// choose its own data folder and free pack.
class Setup : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<qv::shell::App>(
            qv::shell::Context{&qv::shell::compiled_config(), &qv::shell::PermissionSet::compiled(),
                               &qv::generated::ui_assets()},
            qv::app::dispatch_command, &runtime);
        // The plugin must be registered before setup_app, which fails without it, as
        // SetupInvariant shows.
        app->add_plugin(std::make_unique<qv::shell::DeepLinkPlugin>());
        ASSERT_TRUE(app->setup_plugins());
        // From here on the test can read what start-up writes to the error stream.
        old = std::cerr.rdbuf(err.rdbuf());
    }
    // The stream outlives the fixture, so its own buffer has to return before err is destroyed.
    void TearDown() override { std::cerr.rdbuf(old); }

    // Writes the sample data as a bare SQLite file; installed packs get the .qvpack form from
    // make_pack instead.
    fs::path free_pack() {
        auto p = dir.path() / "free-2026.sqlite";
        auto image = qv::testing::sqlite_image(qv::app::testing::kSamplePackSql);
        qv::app::testing::write_bytes(p, image);
        return p;
    }
    // Valid only after setup_app has succeeded, because the app has no state before that.
    std::optional<qv::app::OpenPack>& slot() { return app->state()->pack_slot; }

    TempDir dir;
    // Declared before app, which keeps a pointer to it: members are destroyed in reverse order, so
    // the app goes first.
    qv::app::Runtime runtime{1, 1};
    std::unique_ptr<qv::shell::App> app;
    std::ostringstream err;
    std::streambuf* old = nullptr;
};

TEST_F(Setup, ADamagedInstalledPackFallsBackToTheFreePackSilently) {
    const auto data = dir.path() / "data";
    fs::create_directories(data / "packs");
    // The file has the name of an installed pack but no usable content, so opening it must fail
    // and the free pack must take its place, without a word on the error stream.
    qv::app::testing::write_bytes(data / "packs" / "us-2026.qvpack", qv::as_bytes("QVPACK01 damaged"));
    ASSERT_TRUE(qv::app::setup_app(*app, {data, free_pack(), {}, {}}));
    ASSERT_NE(app->state(), nullptr);
    ASSERT_TRUE(slot());
    EXPECT_TRUE(slot()->free);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(app->app_data_dir(), data);
}

TEST_F(Setup, TheNewestInstalledPackWins) {
    const auto data = dir.path() / "data";
    fs::create_directories(data / "packs");
    auto image = qv::testing::sqlite_image(qv::app::testing::kSamplePackSql);
    // Both packs hold the same data, so only the free flag tells which one was opened. The
    // installed one has to win.
    qv::app::testing::write_bytes(data / "packs" / "us-2026.qvpack", qv::testing::make_pack(image, 2026));
    ASSERT_TRUE(qv::app::setup_app(*app, {data, free_pack(), {}, {}}));
    ASSERT_TRUE(slot());
    EXPECT_FALSE(slot()->free);
    EXPECT_EQ(slot()->year, 2026);
}

TEST_F(Setup, WithoutAnyPackOneLineIsWrittenAndTheProgramGoesOn) {
    ASSERT_TRUE(qv::app::setup_app(*app, {dir.path() / "data", dir.path() / "missing.sqlite", {}, {}}));
    EXPECT_FALSE(slot());
    // Compares the whole output, so a second line would fail the test as well. The missing pack
    // leaves the slot empty but is no error of setup_app.
    EXPECT_EQ(err.str(), "free pack unavailable: no free pack bundled\n");
}

TEST_F(Setup, TheDataFolderComesFromXdgDataHomeAndMayExistAlready) {
    const auto xdg = dir.path() / "xdg";
    fs::create_directories(xdg / "com.quorvel.desktop");
    const char* before = std::getenv("XDG_DATA_HOME");
    // Copied into a string because the pointer from getenv may no longer be valid after the
    // variable is set again.
    std::string saved = before ? before : "";
    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    // Without a given data folder setup_app takes it from the environment. The old value is
    // restored before the first ASSERT, which could leave the test early.
    auto r = qv::app::setup_app(*app, {std::nullopt, free_pack(), {}, {}});
    if (before) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(r) << r.error().describe();
    EXPECT_EQ(app->app_data_dir(), xdg / "com.quorvel.desktop");
    EXPECT_EQ(app->state()->data_dir, xdg / "com.quorvel.desktop");
}

TEST_F(Setup, AnUncreatableDataFolderStopsStartUp) {
    // A plain file cannot hold a folder, so creating "data" below it fails whatever rights the
    // user has.
    qv::app::testing::write_bytes(dir.path() / "file", qv::as_bytes("x"));
    auto r = qv::app::setup_app(*app, {dir.path() / "file" / "data", std::nullopt, {}, {}});
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().describe().find("cannot create the application-data folder"), std::string::npos);
    // The state is set only once the folder exists, so a failed start leaves none behind.
    EXPECT_EQ(app->state(), nullptr);
}

TEST_F(Setup, DeepLinksAreForwardedThroughTheListener) {
    std::vector<Json> forwarded;
    ASSERT_TRUE(qv::app::setup_app(*app, {dir.path() / "data", std::nullopt, {},
                                          [&](qv::shell::App&, const Json& p) { forwarded.push_back(p); }}));
    auto* deep = dynamic_cast<qv::shell::DeepLinkPlugin*>(app->plugin("deep-link"));
    ASSERT_NE(deep, nullptr);
    deep->handle_cli(*app, {"quorvel", "quorvel://county/06037"});
    // The listener gets one payload per start, and that payload is an array of addresses even for
    // a single one.
    EXPECT_EQ(forwarded, std::vector<Json>{Json::array({"quorvel://county/06037"})});
}

// Stands in for the page: it listens for the "deep-link" event while forward_deep_links serves as
// the plugin's listener, so a link travels from the plugin through the forwarder to the list.
class SecondStart : public Setup {
protected:
    void SetUp() override {
        Setup::SetUp();
        ASSERT_TRUE(qv::app::setup_app(*app, {dir.path() / "data", std::nullopt, {}, qv::app::forward_deep_links}));
        app->events().listen("deep-link", [this](const Json& p) { links.push_back(p); });
    }
    std::vector<Json> second(std::vector<std::string> args) {
        // Earlier links are dropped first, so each result belongs to one call only.
        links.clear();
        qv::app::on_second_instance(*app, args, "/");
        return links;
    }
    std::vector<Json> forward(const Json& payload) {
        links.clear();
        qv::app::forward_deep_links(*app, payload);
        return links;
    }
    std::vector<Json> links;
};

TEST_F(SecondStart, DeepLinksReachThePage) {
    using Links = std::vector<Json>;
    // Once through the plugin's event, once from the arguments.
    EXPECT_EQ(second({"quorvel", "quorvel://x/y"}), (Links{"quorvel://x/y", "quorvel://x/y"}));
    // More than one argument: the plugin stays out; the first match only.
    EXPECT_EQ(second({"quorvel", "--minimised", "quorvel://a", "quorvel://b"}), Links{"quorvel://a"});
    EXPECT_EQ(second({"quorvel", "-x", "quorvel://"}), Links{"quorvel://"});
    EXPECT_EQ(second({"quorvel", "-x", "quorvel:/"}), Links{});
    EXPECT_EQ(second({"quorvel", "-x", "QUORVEL://A"}), Links{});
    EXPECT_EQ(second({"quorvel"}), Links{});
    // A list without even a program name must be accepted too.
    EXPECT_EQ(second({}), Links{});
}

TEST_F(SecondStart, ForwardingNeedsAListOfAbsoluteAddresses) {
    using Links = std::vector<Json>;
    EXPECT_EQ(forward(Json::array({"quorvel://a", "https://example.org/p?q=1"})),
              (Links{"quorvel://a", "https://example.org/p?q=1"}));
    // This payload is a JSON string whose text is itself a JSON array, and it is parsed once more.
    // The quoted address further down parses as well, but to a string and not a list, so nothing
    // is sent.
    EXPECT_EQ(forward(Json(R"(["quorvel://county/06037"])")), Links{"quorvel://county/06037"});
    EXPECT_EQ(forward(Json::array()), Links{});
    EXPECT_EQ(forward(Json("quorvel://a")), Links{});
    EXPECT_EQ(forward(Json(R"("quorvel://a")")), Links{});
    // One entry that is no absolute address, or no string at all, discards the whole list,
    // including the good address before it.
    EXPECT_EQ(forward(Json::array({"quorvel://a", "county/06037"})), Links{});
    EXPECT_EQ(forward(Json::array({"quorvel://a", 7})), Links{});
}

TEST(SingleInstance, ASecondStartHandsOverItsArgumentsAndTheFirstOneReceivesThem) {
    TempDir dir;
    // The result has two layers: the outer one tells whether the attempt worked, the inner one is
    // empty when another instance runs and has been handed the arguments.
    auto first = qv::shell::SingleInstance::acquire(dir.path(), {"quorvel"}, "/home");
    ASSERT_TRUE(first) << first.error().describe();
    ASSERT_TRUE(*first);
    std::vector<std::vector<std::string>> received;
    (*first)->listen([&](std::vector<std::string> args, std::string cwd) {
        EXPECT_EQ(cwd, "/work");
        received.push_back(std::move(args));
    });

    auto second = qv::shell::SingleInstance::acquire(dir.path(), {"quorvel", "quorvel://x/y"}, "/work");
    ASSERT_TRUE(second) << second.error().describe();
    EXPECT_FALSE(*second) << "the second start must end";
    // The message arrives through the GLib main context, which is turned without blocking. 200
    // rounds of 5000 microseconds limit the wait to about one second.
    for (int i = 0; i < 200 && received.empty(); ++i) g_main_context_iteration(nullptr, FALSE), g_usleep(5000);
    EXPECT_EQ(received, (std::vector<std::vector<std::string>>{{"quorvel", "quorvel://x/y"}}));

    // Once the first ends, the next start runs on its own.
    first->reset();
    // The same folder is used again, so this only succeeds because the first instance has given it
    // up.
    auto third = qv::shell::SingleInstance::acquire(dir.path(), {"quorvel"}, "/");
    ASSERT_TRUE(third);
    EXPECT_TRUE(*third);
}

TEST(SingleInstance, TheFallbackFolderIsPrivate) {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    ::unsetenv("XDG_RUNTIME_DIR");
    auto dir = qv::shell::SingleInstance::default_dir();
    // Restored before the ASSERT, so a failure does not leave later tests without the variable.
    if (!saved.empty()) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    ASSERT_TRUE(dir) << dir.error().describe();
    EXPECT_EQ(*dir, fs::path("/tmp/quorvel-" + std::to_string(::getuid())));
    // The mask leaves only the nine permission bits, and of these just read, write and search for
    // the owner may be set.
    EXPECT_EQ(fs::status(*dir).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(SetupInvariant, NoDeepLinkPluginIsAnError) {
    TempDir dir;
    qv::app::Runtime runtime{1, 1};
    qv::shell::App app({&qv::shell::compiled_config(), &qv::shell::PermissionSet::compiled(),
                        &qv::generated::ui_assets()},
                       qv::app::dispatch_command, &runtime);
    std::ostringstream err;
    // The error stream is redirected only around the call and put back before the checks, since a
    // failed ASSERT would otherwise leave it pointing at a destroyed buffer.
    auto* old = std::cerr.rdbuf(err.rdbuf());
    auto r = qv::app::setup_app(app, {dir.path() / "data", std::nullopt, {}, {}});
    std::cerr.rdbuf(old);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "the deep-link plugin is not registered");
}

}  // namespace

namespace {

TEST(Program, ASecondStartHandsOverBeforeGtkAndEnds) {
    TempDir run;
    // The test process plays the first instance in this folder. The program gets the same folder
    // as its XDG_RUNTIME_DIR and so finds it.
    auto first = qv::shell::SingleInstance::acquire(run.path(), {"quorvel"}, "/");
    ASSERT_TRUE(first && *first);
    std::vector<std::vector<std::string>> received;
    (*first)->listen([&](std::vector<std::string> args, std::string) { received.push_back(std::move(args)); });
    // No display: only the hand-over can make it end well.
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR=" + run.path().string() + " " +
                            QUORVEL_PATH + " quorvel://x/y > /dev/null 2>&1";
    // std::system blocks until the program ends, so it runs on another thread while this one keeps
    // turning the main context that receives the hand-over.
    auto done = std::async(std::launch::async, [&] { return std::system(cmd.c_str()); });
    while (done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        g_main_context_iteration(nullptr, FALSE);
    }
    // The program may end before its message has been read here, so the loop goes on for up to
    // about a second more.
    for (int i = 0; i < 200 && received.empty(); ++i) g_main_context_iteration(nullptr, FALSE), g_usleep(5000);
    const int status = done.get();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(received.size(), 1u);
    // The full argument list is handed over, with the program path in first place.
    EXPECT_EQ(received[0], (std::vector<std::string>{QUORVEL_PATH, "quorvel://x/y"}));
}

TEST(Program, WithoutADisplayItSaysSoAndFails) {
    TempDir run;  // its own instance lock, whatever else runs
    // With an empty folder for the instance lock there is nobody to hand over to, so the program
    // goes on until it needs a display. The error stream is joined to the output because the
    // message is read through the pipe.
    std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR=") + run.path().string() +
                      " XDG_DATA_HOME=" + (fs::temp_directory_path() / "qv-nodisplay").string() + " " +
                      QUORVEL_PATH + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    int status = ::pclose(p);
    // Removed before the checks, so the folder goes away even when they fail.
    fs::remove_all(fs::temp_directory_path() / "qv-nodisplay");
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(out.find("error while running Quorvel: cannot open display"), std::string::npos) << out;
}

}  // namespace

#include <signal.h>
#include <sys/wait.h>

#include <regex>

namespace {

// A pid of -1 with a null stream means that no process was started.
struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;
};

// Starts the program with its standard output on a pipe; its error output stays that of the test.
// The first argument is the path to run, and no shell is involved, so the arguments need no
// quoting.
Child spawn(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        // execv wants a null-terminated array of non-const pointers but does not change the
        // strings. If it fails, _exit leaves the copied test process at once, without running its
        // exit handlers.
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent has closed its writing end, so reading meets the end of the file as soon as the
    // child is gone.
    return {pid, ::fdopen(fds[0], "r")};
}

// Waits until the child has printed a line or closed its output; the latter gives an empty string.
// The expected line, about 100 characters with its 64-digit token, fits well into the buffer.
std::string first_line(const Child& c) {
    char buf[512] = {};
    if (!std::fgets(buf, sizeof buf, c.out)) return {};
    std::string line = buf;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

// Returns the raw wait status, so the caller can tell a normal exit from death by signal. The pipe
// is closed only after the child has ended, so its last output does not hit a closed pipe.
int stop(Child& c) {
    ::kill(c.pid, SIGTERM);
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    std::fclose(c.out);
    return status;
}

TEST(Program, ServePrintsOneAddressWithAFreshToken) {
    TempDir dir;
    std::vector<std::string> lines;
    for (int run = 0; run < 2; ++run) {
        // Port 0 lets the system choose a free port. The free pack does not exist, which must not
        // keep the server from starting.
        Child c = spawn({QUORVEL_PATH, "--serve", "0", "--data-dir", (dir.path() / "data").string(), "--free-pack",
                         (dir.path() / "none.sqlite").string()});
        ASSERT_GT(c.pid, 0);
        lines.push_back(first_line(c));
        int status = stop(c);
        // SIGTERM must lead to an orderly exit with 0; a process killed by the signal would fail
        // WIFEXITED.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // The first group is the port, the second the token. Only the tokens have to differ between
    // the runs, as the system may give the same port twice.
    const std::regex line("serving http://127\\.0\\.0\\.1:([0-9]+)/\\?token=([0-9a-f]{64})");
    std::smatch a, b;
    ASSERT_TRUE(std::regex_match(lines[0], a, line)) << lines[0];
    ASSERT_TRUE(std::regex_match(lines[1], b, line)) << lines[1];
    EXPECT_NE(a[2], b[2]);
}

TEST(Program, ServeRefusesABadPort) {
    // 70000 lies above the highest port, 65535, and must be refused with exit code 2 instead of
    // being cut to 16 bits.
    std::string cmd = std::string(QUORVEL_PATH) + " --serve 70000 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    int status = ::pclose(p);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(out.find("--serve needs a port from 0 to 65535"), std::string::npos) << out;
}

}  // namespace

namespace {

TEST(Pages, TheThreePagesCarryTheirMetadata) {
    qv::shell::Assets assets(qv::generated::ui_assets());
    // A missing page and one whose bytes cannot be read both give an empty string, which the
    // ASSERT below reports with the page's key.
    auto page = [&](std::string_view key) {
        const auto* e = assets.find(key);
        if (!e) return std::string();
        auto bytes = assets.bytes(*e);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    };
    // Fragments that must appear character for character in the embedded pages, so a change of
    // wording or spacing in a page needs the same change here. Neighbouring literals without a
    // comma form one fragment, as in the long description.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"/index.html",
         {"<html lang=\"en\" data-theme=\"light\">", "<title>Quorvel · Ondrel Map, plans and off-grid systems</title>",
          "name=\"theme-color\" content=\"#efe9dc\"", "name=\"color-scheme\" content=\"light dark\"",
          "href=\"/icon.svg\"",
          "content=\"Find where you can live freely: a county-by-county Ondrel Map of zoning, land, water and climate, a "
          "master plan, a 3D homestead simulator, listings and community.\"",
          "content=\"Quorvel · Plan your freer life in 3D\"", "og:image:width\" content=\"1200\"",
          "og:image:height\" content=\"630\"", "(max-width: 760px) and (pointer: coarse)", "\"quorvel.theme.v2\"",
          "<div id=\"app\" class=\"app\"></div>"}},
        {"/mobile.html",
         {"maximum-scale=1", "user-scalable=no", "viewport-fit=cover", "name=\"format-detection\" content=\"telephone=no\"",
          "name=\"mobile-web-app-capable\" content=\"yes\"", "<title>Quorvel</title>", "\"quorvel.theme.v2\"",
          "<style>", "background: #efe9dc", "background: #18231c"}},
        {"/sim.html", {"<title>Ondrel Simulator</title>", "<div id=\"sim\""}},
    };
    for (const auto& [key, parts] : expected) {
        const std::string html = page(key);
        ASSERT_FALSE(html.empty()) << key;
        // Only the presence of a fragment is checked, not its place or order, and the message
        // names the page and the missing part.
        for (const auto& part : parts) EXPECT_NE(html.find(part), std::string::npos) << key << ": " << part;
    }
    // A style nonce would switch off 'unsafe-inline' and block the views' style attributes.
    EXPECT_EQ(page("/mobile.html").find("nonce="), std::string::npos);
    // The files the pages name are in the table.
    for (auto key : {"/icon.svg", "/img/social-card.png"}) EXPECT_NE(assets.find(key), nullptr) << key;
}

}  // namespace
