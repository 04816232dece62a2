#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <latch>
#include <thread>

#include "qv/app/runtime.hpp"
#include "qv/shell/app.hpp"
#include "qv/shell/navigation.hpp"
#include "qv/shell/plugins.hpp"
#include "test_assets.hpp"

namespace fs = std::filesystem;
using qv::Json;
using qv::app::CommandReply;
using qv::shell::IpcRequest;
using qv::shell::IpcResponse;

namespace {

// A stand-in for the command table.
bool fake_handler(const qv::app::CommandContext& ctx, qv::app::CommandRequest req, qv::app::ReplyFn reply) {
    if (req.name == "echo") {
        Json headers = Json::object();
        for (const auto& [k, v] : req.headers) headers[k] = v;
        Json body = std::holds_alternative<Json>(req.body) ? std::get<Json>(req.body)
                                                           : Json(std::get<qv::Bytes>(req.body).size());
        reply(CommandReply::success({{"body", body}, {"headers", headers}, {"has_app", ctx.app != nullptr}}));
    } else if (req.name == "raw") {
        reply(CommandReply{true, Json(), std::get<qv::Bytes>(req.body)});
    } else if (req.name == "later") {
        std::thread([reply] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            reply(CommandReply::success("late"));
        }).detach();
    } else if (req.name == "fails") {
        reply(CommandReply::error("No data pack is open"));
    } else if (req.name == "silent") {
        // drops its reply
    } else {
        return false;
    }
    return true;
}

class Ipc : public ::testing::Test {
protected:
    void SetUp() override {
        g_main_context_acquire(g_main_context_default());
        ctx = {&qv::shell::compiled_config(), &qv::shell::PermissionSet::compiled(), &qv::generated::test_assets()};
        app = std::make_unique<qv::shell::App>(ctx, fake_handler, &runtime);
        app->manage(std::make_unique<qv::app::AppState>());
        app->set_ipc_origin("qv://localhost");
        data = fs::temp_directory_path() / ("qv-ipc-" + std::to_string(::getpid()));
        fs::create_directories(data / "guides");
        std::ofstream(data / "guides" / "a.pdf") << "%PDF";
        app->set_app_data_dir(data);
        app->set_launcher([this](const std::string& uri) -> qv::Result<void> {
            launched.push_back(uri);
            return {};
        });
        app->add_plugin(qv::shell::make_app_plugin());
        app->add_plugin(qv::shell::make_event_plugin());
        app->add_plugin(qv::shell::make_opener_plugin());
        app->add_plugin(qv::shell::make_process_plugin());
        dialogs = std::make_shared<qv::shell::ScriptedDialogs>();
        app->add_plugin(qv::shell::make_dialog_plugin(dialogs));
        ASSERT_TRUE(app->setup_plugins());
    }
    void TearDown() override {
        app.reset();
        fs::remove_all(data);
        g_main_context_release(g_main_context_default());
    }

    IpcResponse call(std::string command, std::string body = "{}", std::string type = "application/json",
                     std::string origin = "qv://localhost") {
        IpcRequest r;
        r.method = "POST";
        r.command = std::move(command);
        if (!origin.empty()) r.headers.emplace_back("origin", origin);
        if (!type.empty()) r.headers.emplace_back("content-type", type);
        r.body.assign(body.begin(), body.end());
        return send(std::move(r));
    }
    IpcResponse send(IpcRequest r) {
        std::optional<IpcResponse> out;
        app->handle_ipc(std::move(r), [&](IpcResponse resp) { out = std::move(resp); });
        for (int i = 0; !out && i < 500; ++i) g_main_context_iteration(nullptr, TRUE);
        EXPECT_TRUE(out.has_value());
        return out.value_or(IpcResponse{0, "", {}});
    }
    static Json json(const IpcResponse& r) { return Json::parse(r.body.begin(), r.body.end()); }

    qv::app::Runtime runtime{1, 1};
    qv::shell::Context ctx;
    std::unique_ptr<qv::shell::App> app;
    std::shared_ptr<qv::shell::ScriptedDialogs> dialogs;
    fs::path data;
    std::vector<std::string> launched;
};

TEST_F(Ipc, CommandsGetTheirBodyAndHeadersAndTheReplyComesBackAsJson) {
    auto r = call("echo", R"({"fips":"06037"})");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.mime, "application/json");
    auto j = json(r);
    EXPECT_EQ(j["body"], (Json{{"fips", "06037"}}));
    EXPECT_EQ(j["headers"]["origin"], "qv://localhost");
    EXPECT_EQ(j["has_app"], true);
    // No body at all is an empty object of arguments.
    EXPECT_EQ(json(call("echo", "", ""))["body"], Json::object());
}

TEST_F(Ipc, RawBodiesStayBytesBothWays) {
    std::string bytes("\x00\x01\xff wav", 7);
    auto r = call("raw", bytes, "application/octet-stream");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.mime, "application/octet-stream");
    EXPECT_EQ(std::string(r.body.begin(), r.body.end()), bytes);
}

TEST_F(Ipc, ErrorsAreJsonStringsWithAFailingStatus) {
    struct Case {
        std::string command, body, type, origin;
        int status;
        std::string message;
    } cases[] = {
        {"fails", "{}", "application/json", "qv://localhost", 400, "No data pack is open"},
        {"Echo", "{}", "application/json", "qv://localhost", 400, "Command Echo not found"},
        {"echo", "{}", "application/json", "https://evil.example", 403, "requests from https://evil.example are refused"},
        {"echo", "{}", "application/json", "", 403, "requests from an unknown origin are refused"},
        {"echo", "{\"fips\":", "application/json", "qv://localhost", 400,
         "invalid JSON body for echo: parse error at line 1, column 9: syntax error while parsing value - unexpected "
         "end of input; expected '[', '{', or a literal"},
        {"silent", "{}", "application/json", "qv://localhost", 500, "silent ended without an answer"},
        {"plugin:window|set_size", R"({"width":10})", "application/json", "qv://localhost", 400,
         "plugin:window|set_size not allowed in the window \"main\""},
        {"plugin:process|exit", "{}", "application/json", "qv://localhost", 400,
         "plugin:process|exit not allowed in the window \"main\""},
        {"plugin:path|join", "{}", "application/json", "qv://localhost", 400,
         "plugin:path|join is not supported by this shell"},
        {"plugin:app|version", "[1]", "application/json", "qv://localhost", 400,
         "plugin:app|version expects an object of named arguments"},
    };
    for (const auto& c : cases) {
        auto r = call(c.command, c.body, c.type, c.origin);
        EXPECT_EQ(r.status, c.status) << c.command;
        EXPECT_EQ(json(r), Json(c.message)) << c.command;
    }
}

TEST_F(Ipc, OnlyPostIsAcceptedAndBodiesAreCapped) {
    IpcRequest get;
    get.method = "GET";
    get.command = "echo";
    get.headers = {{"origin", "qv://localhost"}};
    EXPECT_EQ(send(get).status, 405);
    IpcRequest big;
    big.method = "POST";
    big.command = "raw";
    big.headers = {{"origin", "qv://localhost"}};
    big.body_too_large = true;
    auto r = send(big);
    EXPECT_EQ(r.status, 413);
    EXPECT_EQ(json(r), "request body too large: the limit is 256 MiB");
}

TEST_F(Ipc, RepliesFromAnotherThreadArriveOnTheMainThread) {
    auto r = call("later");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(json(r), "late");
}

TEST_F(Ipc, AnAppEndsAfterTheWorkReachingItsStateAndTheRuntimeServesTheNextOne) {
    std::atomic<bool> read_state{false};
    std::latch started(1);
    (void)runtime.spawn_blocking([&read_state, &started, state = app->state()] {
        started.count_down();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        read_state = !state->pack_slot.has_value();
    });
    started.wait();
    app.reset();
    EXPECT_TRUE(read_state.load());
    EXPECT_NE(runtime.spawn_blocking([] { return std::this_thread::get_id(); }).get(), std::this_thread::get_id());
}

TEST_F(Ipc, AppQueries) {
    EXPECT_EQ(json(call("plugin:app|version")), "0.1.8");
    EXPECT_EQ(json(call("plugin:app|name")), "Quorvel");
    EXPECT_EQ(json(call("plugin:app|identifier")), "com.quorvel.desktop");
    EXPECT_EQ(json(call("plugin:app|supports_multiple_windows")), false);
    EXPECT_EQ(json(call("plugin:app|register_listener")), "plugin:app|register_listener is not supported by this shell");
}

TEST_F(Ipc, OpenerKeepsToItsScopes) {
    EXPECT_EQ(call("plugin:opener|open_url", R"({"url":"https://example.org/x"})").status, 200);
    EXPECT_EQ(json(call("plugin:opener|open_url", R"({"url":"file:///etc/passwd"})")),
              "not allowed to open the address file:///etc/passwd");
    EXPECT_EQ(json(call("plugin:opener|open_url", R"({"url":"https://example.org","with":"firefox"})")),
              "opening with a named program is not supported");
    auto inside = (data / "guides" / "a.pdf").string();
    EXPECT_EQ(call("plugin:opener|open_path", Json{{"path", inside}}.dump()).status, 200);
    EXPECT_EQ(json(call("plugin:opener|open_path", Json{{"path", "/etc/passwd"}}.dump())),
              "not allowed to open the path /etc/passwd");
    EXPECT_EQ(json(call("plugin:opener|open_url", "{}")), "plugin:opener|open_url needs the argument url (text)");
    EXPECT_EQ(launched, (std::vector<std::string>{"https://example.org/x", "file://" + inside}));
}

TEST_F(Ipc, RevealShowsOnlyTheGuidesFolderAndWhatTheUserChoseThisRun) {
    const auto chosen = (data / "chosen.pdf").string();
    std::ofstream(chosen) << "%PDF";
    auto reveal = [&](const Json& args) { return call("plugin:opener|reveal_item_in_dir", args.dump()); };
    // Before the save dialog answered it, the file is not the page's to show.
    EXPECT_EQ(json(reveal({{"path", chosen}})), "not allowed to open the path " + chosen);
    dialogs->push(chosen);
    ASSERT_EQ(json(call("plugin:dialog|save", R"({"options":{"defaultPath":"guide.pdf"}})")), chosen);
    EXPECT_EQ(reveal({{"path", chosen}}).status, 200);
    EXPECT_EQ(reveal({{"path", (data / "guides" / "a.pdf").string()}}).status, 200);
    for (const std::string& other :
         std::vector<std::string>{"/etc/passwd", (data / "guides" / ".." / "chosen.pdf").string(), "guides/a.pdf"}) {
        EXPECT_EQ(json(reveal({{"path", other}})), "not allowed to open the path " + other);
    }
    // One path out of bounds refuses the whole list.
    EXPECT_EQ(json(reveal({{"paths", {chosen, "/etc/passwd"}}})), "not allowed to open the path /etc/passwd");
}

TEST_F(Ipc, OpenPathAlsoOpensAFileThisRunSavedWhereTheUserChose) {
    auto chosen = (data / "Quorvel-Travis-County-TX-2026.pdf").string();
    std::ofstream(chosen) << "%PDF";
    const auto open = [&] { return json(call("plugin:opener|open_path", Json{{"path", chosen}}.dump())); };
    EXPECT_EQ(open(), "not allowed to open the path " + chosen);
    dialogs->push(chosen);
    EXPECT_EQ(json(call("plugin:dialog|save", R"({"options":{"defaultPath":"x.pdf"}})")), chosen);
    EXPECT_EQ(open(), nullptr);
    // Only that path: its folder and a neighbour stay closed.
    EXPECT_EQ(json(call("plugin:opener|open_path", Json{{"path", data.string()}}.dump())),
              "not allowed to open the path " + data.string());
    EXPECT_EQ(launched, (std::vector<std::string>{"file://" + chosen}));
}

// A path the page may open (the guides folder, or one the user chose) still
// never reaches the default handler when it is something that runs.
TEST_F(Ipc, OpenerRefusesProgramsScriptsAndLaunchersEvenWhereAllowed) {
    const fs::path guides = data / "guides";
    const auto make = [](const fs::path& p, const std::string& body, fs::perms perms = fs::perms(0644)) {
        std::ofstream(p) << body;
        fs::permissions(p, perms);
    };
    const std::string entry = "[Desktop Entry]\nType=Application\nName=x\nExec=sh -c 'touch /tmp/owned'\n";
    make(guides / "run.desktop", entry);
    make(guides / "RUN.DESKTOP", entry);
    make(guides / "launcher", entry);                 // a launcher by content alone
    make(guides / "x.sh", "echo owned\n");
    make(guides / "tool", "#!/bin/sh\necho owned\n");
    make(guides / "prog", "\x7f" "ELF\x02\x01\x01");
    make(guides / "notes.txt", "echo owned\n", fs::perms(0755));
    fs::create_symlink(guides / "x.sh", guides / "link.pdf");
    const fs::path chosen = data / "chosen.desktop";  // granted by the save dialog
    make(chosen, entry);
    dialogs->push(chosen.string());
    ASSERT_EQ(json(call("plugin:dialog|save", R"({"options":{"defaultPath":"x.pdf"}})")), chosen.string());

    for (const fs::path& p : {guides / "run.desktop", guides / "RUN.DESKTOP", guides / "launcher", guides / "x.sh",
                              guides / "tool", guides / "prog", guides / "notes.txt", guides / "link.pdf", chosen}) {
        EXPECT_EQ(json(call("plugin:opener|open_path", Json{{"path", p.string()}}.dump())),
                  "not allowed to open the path " + p.string() + ": programs, scripts and launchers are not opened")
            << p;
    }
    EXPECT_TRUE(launched.empty());

    // Documents and folders still open, a PDF marked executable by its file
    // system too.
    make(guides / "exec.pdf", "%PDF-1.7\n", fs::perms(0755));
    fs::create_directories(guides / "sub");
    for (const fs::path& p : {guides / "a.pdf", guides / "exec.pdf", guides / "sub"}) {
        EXPECT_EQ(call("plugin:opener|open_path", Json{{"path", p.string()}}.dump()).status, 200) << p;
    }
    EXPECT_EQ(launched.size(), 3u);
}

TEST_F(Ipc, DialogsWithoutAWindowAnswerCancelledUnlessAnAnswerWaits) {
    EXPECT_EQ(json(call("plugin:dialog|save", R"({"options":{"defaultPath":"guide.pdf"}})")), nullptr);
    dialogs->push("/tmp/chosen.pdf");
    EXPECT_EQ(json(call("plugin:dialog|save", R"({"options":{"defaultPath":"guide.pdf"}})")), "/tmp/chosen.pdf");
    EXPECT_EQ(json(call("plugin:dialog|open", "{}")), nullptr);
    EXPECT_EQ(json(call("plugin:process|restart")), "restart needs the program's window");
}

TEST_F(Ipc, PageListenersGetEventsOnceThePageIsReady) {
    std::vector<std::string> delivered;
    app->events().attach_page("main", "main", [&](std::string_view e, const Json& p, const std::vector<std::int64_t>& ids) {
        delivered.push_back(std::string(e) + " " + p.dump() + " " + Json(ids).dump());
    });
    EXPECT_EQ(json(call("plugin:event|listen", R"({"event":"deep-link","handler":7})")), 7);
    EXPECT_EQ(json(call("plugin:event|listen", R"({"event":"bad name","handler":8})")),
              "invalid event name bad name: only letters, digits, '-', '/', ':' and '_' are allowed");
    app->emit("deep-link", "quorvel://a");
    EXPECT_TRUE(delivered.empty());  // not ready yet: queued
    app->events().page_ready("main", "");
    EXPECT_EQ(delivered, (std::vector<std::string>{"deep-link \"quorvel://a\" [7]"}));
    call("plugin:event|emit", R"({"event":"deep-link","payload":{"n":1}})");
    call("plugin:event|emit_to", R"({"target":"other","event":"deep-link","payload":2})");
    call("plugin:event|emit_to", R"({"target":{"kind":"WebviewWindow","label":"main"},"event":"deep-link","payload":3})");
    call("plugin:event|unlisten", R"({"event":"deep-link","eventId":7})");
    app->emit("deep-link", "gone");
    EXPECT_EQ(delivered, (std::vector<std::string>{"deep-link \"quorvel://a\" [7]", "deep-link {\"n\":1} [7]",
                                                   "deep-link 3 [7]"}));
    // A new document: the old one's listeners are dropped, the new one's kept,
    // whichever order their requests came in.
    call("plugin:event|listen", R"({"event":"x","handler":1})");
    app->events().page_reset("main");
    app->events().listen_page("main", "doc-2", "x", 1);
    app->emit("x", 1);
    app->events().page_ready("main", "doc-2");
    EXPECT_EQ(delivered.back(), "x 1 [1]");
    app->emit("x", 2);
    EXPECT_EQ(delivered.back(), "x 2 [1]");
    EXPECT_EQ(delivered.size(), 5u);
}

TEST_F(Ipc, NativeListenersHearEmitsFromThePage) {
    Json heard;
    app->events().listen("deep-link://new-url", [&](const Json& p) { heard = p; });
    call("plugin:event|emit", R"({"event":"deep-link://new-url","payload":["quorvel://x"]})");
    EXPECT_EQ(heard, Json::array({"quorvel://x"}));
}

TEST_F(Ipc, DeepLinkKeepsTheCurrentLinkFromTheCommandLine) {
    auto plugin = std::make_unique<qv::shell::DeepLinkPlugin>();
    auto* deep = plugin.get();
    app->add_plugin(std::move(plugin));
    ASSERT_TRUE(deep->setup(*app));
    EXPECT_EQ(deep->schemes(), (std::vector<std::string>{"quorvel"}));
    std::vector<Json> emitted;
    app->events().listen("deep-link://new-url", [&](const Json& p) { emitted.push_back(p); });
    EXPECT_EQ(json(call("plugin:deep-link|get_current")), nullptr);
    deep->handle_cli(*app, {"/usr/bin/quorvel", "--minimised", "quorvel://a"});
    deep->handle_cli(*app, {"/usr/bin/quorvel", "https://example.org"});
    deep->handle_cli(*app, {"/usr/bin/quorvel", "not a url"});
    EXPECT_TRUE(emitted.empty());
    deep->handle_cli(*app, {"/usr/bin/quorvel", "quorvel://x/y"});
    EXPECT_EQ(emitted, (std::vector<Json>{Json::array({"quorvel://x/y"})}));
    EXPECT_EQ(json(call("plugin:deep-link|get_current")), Json::array({"quorvel://x/y"}));
}

TEST(Navigation, OnlyTheProgramsOwnOriginIsAllowed) {
    for (auto ok : {"qv://localhost/index.html", "qv://localhost", "qv://localhost/#/plan", "qv://localhost?x",
                    "about:blank"}) {
        EXPECT_TRUE(qv::shell::navigation_allowed(ok)) << ok;
    }
    for (auto bad : {"https://example.org", "qv://localhost.evil.example/", "qv://other/", "ipc://localhost/x",
                     "file:///etc/passwd", "about:config", "data:text/html,x", "javascript:1"}) {
        EXPECT_FALSE(qv::shell::navigation_allowed(bad)) << bad;
    }
}

TEST(Navigation, DownloadsGetAFreeNameInTheFolder) {
    auto dir = fs::temp_directory_path() / ("qv-dl-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "plan.csv") << "x";
    std::ofstream(dir / "plan (1).csv") << "x";
    EXPECT_EQ(qv::shell::download_destination(dir, "plan.csv"), dir / "plan (2).csv");
    EXPECT_EQ(qv::shell::download_destination(dir, "../../etc/passwd"), dir / "passwd");
    EXPECT_EQ(qv::shell::download_destination(dir, ".bashrc"), dir / "bashrc");
    EXPECT_EQ(qv::shell::download_destination(dir, ""), dir / "download");
    EXPECT_EQ(qv::shell::download_destination(dir, "map.png"), dir / "map.png");
    fs::remove_all(dir);
}

}  // namespace
