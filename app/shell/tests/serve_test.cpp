// The development HTTP server: token, host and origin checks, pages with the
// HTTP bridge, IPC, dialog answers and events over a stream.
#include <glib.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "http_client.hpp"
#include "qv/app/runtime.hpp"
#include "qv/shell/serve.hpp"
#include "test_assets.hpp"

using qv::Json;
using qv::shell::testing::http;
using qv::shell::testing::HttpReply;

namespace {

// Claims a single command and replies before returning. Returning false leaves a name unclaimed,
// which is how "nope" ends in the "not found" answer further down.
bool fake_handler(const qv::app::CommandContext&, qv::app::CommandRequest req, qv::app::ReplyFn reply) {
    if (req.name != "library_status") return false;
    reply(qv::app::CommandReply::success({{"free", true}}));
    return true;
}

// Runs a whole App behind a real server on the loopback address. The server does its work on the
// default GLib main context, which the test thread has to turn by hand, so a blocking client call
// must be made from another thread.
class Serve : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<qv::shell::App>(
            qv::shell::Context{&qv::shell::compiled_config(), &qv::shell::PermissionSet::compiled(),
                               &qv::generated::test_assets()},
            fake_handler, &runtime);
        app->manage(std::make_unique<qv::app::AppState>());
        app->add_plugin(qv::shell::make_app_plugin());
        app->add_plugin(qv::shell::make_event_plugin());
        // One object is shared by the dialog plugin, the server and the fixture: an answer posted
        // to the server is what the next dialog command returns.
        dialogs = std::make_shared<qv::shell::ScriptedDialogs>();
        app->add_plugin(qv::shell::make_dialog_plugin(dialogs));
        // Port 0 lets the system pick a free port, so runs do not collide; the number is read back
        // below.
        auto s = qv::shell::HttpServer::start(*app, 0, "", dialogs);
        // A fatal failure leaves SetUp here, before the result is dereferenced.
        ASSERT_TRUE(s) << s.error().describe();
        server = std::move(*s);
        port = server->port();
        origin = "http://127.0.0.1:" + std::to_string(port);
    }
    // The server was started on the app, so it has to go first.
    void TearDown() override {
        server.reset();
        app.reset();
    }

    // The request runs on another thread while the main loop serves it.
    HttpReply request(const std::string& method, const std::string& target,
                      const std::map<std::string, std::string>& headers = {}, const std::string& body = {}) {
        auto f = std::async(std::launch::async, [&] { return http(port, method, target, headers, body); });
        // Waiting on the future directly would deadlock, since the reply can only be produced by
        // this thread turning the main context. The lambda may hold references to the arguments
        // because this function does not return before the client is done.
        while (f.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
            g_main_context_iteration(nullptr, FALSE);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return f.get();
    }
    HttpReply ipc(const std::string& command, const std::string& body = "{}",
                  std::map<std::string, std::string> extra = {}) {
        // emplace keeps a key that is already there, so a header given by the caller wins over the
        // default. A test can send a foreign Origin this way and still get the right token.
        extra.emplace("X-Qv-Token", server->token());
        extra.emplace("Origin", origin);
        extra.emplace("Content-Type", "application/json");
        // The command goes into the path unchanged, which lets a test pass it percent-encoded.
        return request("POST", "/__ipc/" + command, extra, body);
    }
    // What the bridge sends with a poll or a test's dialog answer.
    std::map<std::string, std::string> acting() const { return {{"X-Qv-Token", server->token()}, {"Origin", origin}}; }

    // Declared before the app, which is given its address, and so destroyed after it.
    qv::app::Runtime runtime{1, 1};
    std::unique_ptr<qv::shell::App> app;
    std::shared_ptr<qv::shell::ScriptedDialogs> dialogs;
    std::unique_ptr<qv::shell::HttpServer> server;
    std::uint16_t port = 0;
    // The form with the numeric address, which the server expects exactly; the same port under the
    // name localhost is refused.
    std::string origin;
};

TEST_F(Serve, EveryRequestNeedsTheTokenAndTheLoopbackHost) {
    EXPECT_EQ(server->address(), origin + "/?token=" + server->token());
    EXPECT_EQ(server->token().size(), 64u);
    EXPECT_NE(qv::shell::random_token(), qv::shell::random_token());
    EXPECT_EQ(request("GET", "/").status, 403);
    EXPECT_EQ(request("GET", "/?token=wrong").status, 403);
    EXPECT_EQ(request("GET", "/assets/app.css").status, 403);
    // The token and the port are right here, so the refusal comes from the host name alone.
    EXPECT_EQ(request("GET", "/?token=" + server->token(), {{"Host", "evil.example:" + std::to_string(port)}}).status,
              403);
    EXPECT_EQ(request("POST", "/__ipc/library_status", {{"Origin", origin}}).status, 403);
}

TEST_F(Serve, PagesGetTheBridgeFirstAndACookieForTheirAssets) {
    auto page = request("GET", "/plan?token=" + server->token());
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.headers["content-type"], "text/html; charset=utf-8");
    // The search text stops at the start of the hash, so the test needs a hash to be added after
    // the compiled script sources but does not depend on its value.
    EXPECT_NE(page.headers["content-security-policy"].find("script-src 'self' 'wasm-unsafe-eval' 'sha256-"),
              std::string::npos);
    // The bridge must come before everything else in the head, so that it has run by the time the
    // page's own scripts look for it.
    EXPECT_NE(page.body.find("<head><script src=\"/__serve/bridge.js\"></script><meta charset"), std::string::npos);
    // Cuts off the attributes after the first semicolon, leaving the name and value that a browser
    // would send back.
    const std::string cookie = page.headers["set-cookie"].substr(0, page.headers["set-cookie"].find(';'));
    EXPECT_EQ(cookie, "qv_token=" + server->token());
    // The same asset gave 403 without credentials. A stylesheet link cannot add a header of its
    // own, so the cookie carries the token.
    auto css = request("GET", "/assets/app.css", {{"Cookie", cookie}});
    EXPECT_EQ(css.status, 200);
    EXPECT_EQ(css.body, "body { color: #222; }\n");
    auto bridge = request("GET", "/__serve/bridge.js", {{"Cookie", cookie}});
    EXPECT_EQ(bridge.headers["content-type"], "text/javascript; charset=utf-8");
    EXPECT_NE(bridge.body.find("__QUORVEL__"), std::string::npos);
}

TEST_F(Serve, TheCommandTableAndPluginsAnswerOverHttp) {
    auto status = ipc("library_status");
    EXPECT_EQ(status.status, 200);
    EXPECT_EQ(Json::parse(status.body), (Json{{"free", true}}));
    // %3A and %7C are the colon and the bar, so this reaches plugin:app|version after decoding.
    EXPECT_EQ(Json::parse(ipc("plugin%3Aapp%7Cversion").body), "0.1.8");
    // A refused command is told by a JSON string in the body, and requests over HTTP count as
    // coming from the window "main".
    EXPECT_EQ(Json::parse(ipc("plugin:window|set_size").body), "plugin:window|set_size not allowed in the window \"main\"");
    EXPECT_EQ(Json::parse(ipc("nope").body), "Command nope not found");
    auto foreign = ipc("library_status", "{}", {{"Origin", "http://localhost:1"}});
    EXPECT_EQ(foreign.status, 403);
    // Dialogs answer as cancelled unless a test queued an answer.
    EXPECT_EQ(Json::parse(ipc("plugin:dialog|save").body), nullptr);
    // A queued answer serves one dialog: the first save below takes the path and the second is
    // back to null.
    EXPECT_EQ(request("POST", "/__serve/dialog", acting(), "\"/tmp/guide.pdf\"").status, 200);
    EXPECT_EQ(Json::parse(ipc("plugin:dialog|save").body), "/tmp/guide.pdf");
    EXPECT_EQ(Json::parse(ipc("plugin:dialog|save").body), nullptr);
}

// The main loop may be held for minutes by a command waiting for an export:
// connections made meanwhile must wait to be accepted, not be dropped.
TEST_F(Serve, ConnectionsMadeWhileTheLoopIsBusyAreAnswered) {
    // Nothing turns the main context while the connections are made, which plays the part of a
    // busy loop. The kernel completes the handshakes and keeps them in the listen queue, so the
    // queue has to hold all 40.
    constexpr int kClients = 40;
    std::vector<int> fds;
    for (int i = 0; i < kClients; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int syn_retries = 1;  // a dropped connection fails in seconds, not minutes
        ::setsockopt(fd, IPPROTO_TCP, TCP_SYNCNT, &syn_retries, sizeof syn_retries);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << "connection " << i;
        // There is no token, so the expected answer is 403. Asking for the connection to be closed
        // gives the reader below an end of stream to stop at.
        const std::string req = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nConnection: close\r\n\r\n";
        // With MSG_NOSIGNAL a peer that has closed shows up as a failed send instead of a signal
        // that ends the process.
        ASSERT_EQ(::send(fd, req.data(), req.size(), MSG_NOSIGNAL), static_cast<ssize_t>(req.size()));
        fds.push_back(fd);
    }
    // The reads block, so they run on another thread while this one turns the loop that answers
    // them.
    auto f = std::async(std::launch::async, [&] {
        int answered = 0;
        for (int fd : fds) {
            std::string in;
            char buf[4096];
            // recv gives 0 when the peer closes and -1 on an error, and either ends the loop.
            for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) in.append(buf, static_cast<std::size_t>(n));
            if (in.starts_with("HTTP/1.1 403")) ++answered;
            ::close(fd);
        }
        return answered;
    });
    while (f.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(f.get(), kClients);
}

TEST_F(Serve, EventsReachAPageThroughItsPolls) {
    // The page header ties the listener to the page "p1", whose polls then carry its events. The
    // reply is the handler number that was sent in.
    EXPECT_EQ(Json::parse(ipc("plugin:event|listen", R"({"event":"deep-link","handler":3})", {{"X-Qv-Page", "p1"}}).body), 3);
    // The first poll waits until an event comes.
    auto poll = std::async(std::launch::async,
                           [port = port, headers = acting()] { return http(port, "POST", "/__events?page=p1", headers); });
    for (int i = 0; poll.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready; ++i) {
        g_main_context_iteration(nullptr, FALSE);
        // By then at least 200 ms have gone by, 100 turns of 2 ms, so the poll has had time to
        // arrive and be held open.
        if (i == 100) app->emit("deep-link", "quorvel://x");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    auto first = poll.get();
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(Json::parse(first.body),
              Json::array({{{"event", "deep-link"}, {"handlers", {3}}, {"payload", "quorvel://x"}}}));
    // Between polls events wait for the next one, which answers at once.
    app->emit("deep-link", "quorvel://y");
    app->emit("other", 1);  // nobody listens
    // The reply must hold just the second event: the first was taken by the earlier poll, and
    // "other" had no listener.
    auto second = request("POST", "/__events?page=p1", acting());
    EXPECT_EQ(Json::parse(second.body),
              Json::array({{{"event", "deep-link"}, {"handlers", {3}}, {"payload", "quorvel://y"}}}));
}

// A page on another port of this machine gets the token cookie with its
// requests; neither it nor anything else without the bridge's header and
// this server's exact origin may queue a dialog answer or take events.
TEST_F(Serve, EventsAndDialogAnswersNeedTheTokenHeaderAndTheExactOrigin) {
    const std::string cookie = "qv_token=" + server->token();
    const std::string token = server->token();
    // Steps aside to 3001 if the server itself got port 3000, so that this is another origin in
    // every run.
    const std::string other_port = "http://127.0.0.1:" + std::to_string(port == 3000 ? 3001 : 3000);
    // Each entry lacks or alters the header or the origin, and the text names the case when an
    // expectation fails.
    const std::vector<std::pair<std::string, std::map<std::string, std::string>>> refused = {
        {"the cookie from another port", {{"Cookie", cookie}, {"Origin", other_port}}},
        {"the cookie with this origin", {{"Cookie", cookie}, {"Origin", origin}}},
        {"the header from another port", {{"X-Qv-Token", token}, {"Origin", other_port}}},
        {"the header without an origin", {{"X-Qv-Token", token}}},
        {"the header from this port under another name", {{"X-Qv-Token", token}, {"Origin", "http://localhost:" + std::to_string(port)}}},
        {"the header from the null origin", {{"X-Qv-Token", token}, {"Origin", "null"}}},
        {"the header with a user in the origin", {{"X-Qv-Token", token}, {"Origin", "http://evil@127.0.0.1:" + std::to_string(port)}}},
        {"a wrong header", {{"X-Qv-Token", std::string(64, '0')}, {"Origin", origin}}},
    };
    for (const auto& [what, headers] : refused) {
        EXPECT_EQ(request("POST", "/__serve/dialog", headers, "\"/home/me/.bashrc\"").status, 403) << what;
        EXPECT_EQ(request("POST", "/__events?page=p2", headers).status, 403) << what;
    }
    // A token in the query opens a page but does not stand in for the header here.
    EXPECT_EQ(request("POST", "/__serve/dialog?token=" + token, {{"Origin", origin}}, "\"/home/me/.bashrc\"").status, 403);
    // With full credentials the other errors show through: 404 for an unknown path, 405 for the
    // wrong method and 400 for a malformed or overlong page id.
    EXPECT_EQ(request("POST", "/__serve/other", acting()).status, 404);
    EXPECT_EQ(request("GET", "/__events?page=p2", acting()).status, 405);
    EXPECT_EQ(request("POST", "/__events?page=../p2", acting()).status, 400);
    EXPECT_EQ(request("POST", "/__events?page=" + std::string(65, 'a'), acting()).status, 400);
    // Nothing was queued and no page was taken on.
    EXPECT_EQ(Json::parse(ipc("plugin:dialog|save").body), nullptr);
    // A refused poll must leave no record of its page, or refused requests could make the server's
    // list grow.
    EXPECT_EQ(server->polled_pages(), 0u);
}

TEST_F(Serve, APageThatStopsPollingIsForgotten) {
    using std::chrono::milliseconds;
    constexpr milliseconds kIdle(1500);
    // The short first time lets a poll without events come back empty after about 20 ms; the
    // second is how long a page may stay silent before it is forgotten.
    server->set_poll_times(milliseconds(20), kIdle);
    // One poll of an id and never another: answered empty, then forgotten
    // with what was queued for it.
    auto gone = request("POST", "/__events?page=gone", acting());
    EXPECT_EQ(gone.status, 200);
    EXPECT_EQ(Json::parse(gone.body), Json::array());
    EXPECT_EQ(server->polled_pages(), 1u);
    // A page that keeps polling meanwhile, for longer than the idle time,
    // stays with its listener. The bounds only cap the waits: a busy machine
    // takes longer, and the outcome is the same.
    const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    ipc("plugin:event|listen", R"({"event":"deep-link","handler":1})", {{"X-Qv-Page", "live"}});
    // 1500 + 700 = 2200 ms, which is past the idle time of the page that polled once.
    const auto until = std::chrono::steady_clock::now() + kIdle + milliseconds(700);
    // The body runs at least once, so the live page is known before the count is looked at. The
    // loop then goes on until the time is up and one page is left, or the cap is reached.
    do {
        request("POST", "/__events?page=live", acting());
    } while ((std::chrono::steady_clock::now() < until || server->polled_pages() != 1) &&
             std::chrono::steady_clock::now() < cap);
    EXPECT_EQ(server->polled_pages(), 1u);
    // Delivery to handler 1 shows that the listener was kept along with the page.
    app->emit("deep-link", "quorvel://kept");
    auto live = request("POST", "/__events?page=live", acting());
    EXPECT_EQ(Json::parse(live.body),
              Json::array({{{"event", "deep-link"}, {"handlers", {1}}, {"payload", "quorvel://kept"}}}));
    const auto forgotten_by = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // No request is running here to turn the main context, so the loop does it and lets the server
    // drop the silent page.
    while (server->polled_pages() != 0 && std::chrono::steady_clock::now() < forgotten_by) {
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(milliseconds(2));
    }
    EXPECT_EQ(server->polled_pages(), 0u);
}

}  // namespace
