/*
 * Serves the page, its assets, its commands and its events over HTTP on the loopback address.
 * Requests reach Impl::handle, which checks the Host header, then the token, and for events and
 * test endpoints also the Origin, before passing them on. Commands and event polls pause their
 * message and finish it later: a command when App replies, a poll when an event arrives or its
 * time runs out. Impl holds the state of each polling page, and timers and callbacks find it again
 * by page id. HttpServer::start must learn the real port before it sets the IPC origin.
 */
#include "qv/shell/serve.hpp"

#include <libsoup/soup.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <deque>
#include <map>
#include <utility>

#include "qv/shell/bridge.hpp"

namespace qv::shell {

// Turns 32 random bytes into 64 hex digits, high half first: the byte 0xa7 becomes "a7". The
// result needs no escaping in an address, a header or a cookie.
std::string random_token() {
    std::array<unsigned char, 32> raw{};
    if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) std::abort();  // no randomness: broken invariant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
    }
    return out;
}

namespace {

constexpr const char* kBridgePath = "/__serve/bridge.js";
constexpr const char* kCookie = "qv_token";

// CRYPTO_memcmp takes the same time wherever the first difference lies, so timing does not tell
// how much of a guess was right. It needs equal lengths, hence the size test in front.
bool same_secret(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Finds one cookie in a Cookie header. In "a=1; qv_token=xyz" the first part does not match, the
// space after the semicolon is dropped and "xyz" is returned. Testing for '=' right after the name
// keeps "qv_token2=..." from matching. A null header or an absent cookie gives an empty string.
std::string cookie_value(const char* header, std::string_view name) {
    std::string_view h = header ? header : "";
    while (!h.empty()) {
        auto semi = h.find(';');
        auto part = h.substr(0, semi);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        if (part.starts_with(name) && part.size() > name.size() && part[name.size()] == '=') {
            return std::string(part.substr(name.size() + 1));
        }
        if (semi == std::string_view::npos) break;
        h.remove_prefix(semi + 1);
    }
    return {};
}

// SOUP_MEMORY_COPY makes libsoup keep its own copy, so callers may pass buffers that end with
// their scope.
void respond(SoupServerMessage* msg, int status, const std::string& content_type, const void* data, std::size_t size) {
    soup_server_message_set_status(msg, static_cast<guint>(status), nullptr);
    soup_server_message_set_response(msg, content_type.c_str(), SOUP_MEMORY_COPY, static_cast<const char*>(data), size);
}

// Writes the HTTP answer by hand, because libsoup no longer handles a connection once it has been
// stolen. The JSON text is built first, since Content-Length must give its exact size in bytes.
// Write errors are ignored, as the connection is closed either way.
void answer_too_large(SoupServerMessage* msg) {
    const std::string body = Json(ipc_body_too_large_message()).dump();
    const std::string answer = "HTTP/1.1 413 Request Entity Too Large\r\nContent-Type: application/json; charset=utf-8\r\n"
                               "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    GIOStream* io = soup_server_message_steal_connection(msg);
    if (io == nullptr) return;
    g_output_stream_write_all(g_io_stream_get_output_stream(io), answer.data(), answer.size(), nullptr, nullptr, nullptr);
    g_io_stream_close(io, nullptr, nullptr);
    g_object_unref(io);
}

// A body announced beyond the IPC limit is refused on its headers, a body
// sent in chunks as soon as it passes the limit: the server would otherwise
// read all of it into memory first. The connection is taken over, answered
// and closed.
void refuse_oversized_body(SoupServerMessage* msg, gpointer) {
    auto* headers = soup_server_message_get_request_headers(msg);
    const auto encoding = soup_message_headers_get_encoding(headers);
    if (encoding == SOUP_ENCODING_CONTENT_LENGTH) {
        // A body of exactly kMaxIpcBody bytes is still accepted, here as in the chunk check and in
        // ipc.
        if (static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers)) > kMaxIpcBody) {
            answer_too_large(msg);
        }
        return;
    }
    if (encoding == SOUP_ENCODING_NONE) return;
    g_signal_connect(msg, "got-chunk", G_CALLBACK(+[](SoupServerMessage* m, GBytes*, gpointer) {
                         auto* body = soup_server_message_get_request_body(m);
                         if (static_cast<std::uint64_t>(body->length) > kMaxIpcBody) answer_too_large(m);
                     }),
                     nullptr);
}

void respond_text(SoupServerMessage* msg, int status, const std::string& text) {
    respond(msg, status, "text/plain; charset=utf-8", text.data(), text.size());
}

}  // namespace

// The server's working state. It sits on the heap behind HttpServer, so the address handed to
// libsoup, timers and event callbacks stays the same when the HttpServer pointer is moved.
struct HttpServer::Impl {
    App* app = nullptr;
    SoupServer* server = nullptr;
    std::string token;
    // Zero until start has read back the port that is really in use; host_ok and origin depend on
    // it.
    std::uint16_t port = 0;
    std::shared_ptr<ScriptedDialogs> dialogs;

    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port); }

    bool host_ok(SoupServerMessage* msg) const {
        const char* host = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Host");
        std::string h = host ? host : "";
        return h == "127.0.0.1:" + std::to_string(port) || h == "localhost:" + std::to_string(port);
    }

    // The token from the address, the bridge's header, or the cookie set with
    // the first page. The cookie goes with every page on 127.0.0.1 whatever
    // its port: it fetches assets, IPC also needs the exact Origin
    // (App::handle_ipc), and events and test endpoints refuse it (may_act).
    bool token_ok(SoupServerMessage* msg, GHashTable* query, bool& from_query) const {
        // Set to true only when the address itself carried the token, which tells handle to send
        // the cookie.
        from_query = false;
        if (query) {
            if (auto* t = static_cast<const char*>(g_hash_table_lookup(query, "token")); t && same_secret(t, token)) {
                from_query = true;
                return true;
            }
        }
        auto* headers = soup_server_message_get_request_headers(msg);
        if (const char* t = soup_message_headers_get_one(headers, "X-Qv-Token"); t && same_secret(t, token)) return true;
        // Without the cookie the value is empty, which cannot match because start never leaves the
        // token empty.
        return same_secret(cookie_value(soup_message_headers_get_one(headers, "Cookie"), kCookie), token);
    }

    // Events and the test endpoints act for the page: they need the bridge's
    // token header and this server's exact origin, which a page on another
    // port of this machine can send neither of.
    bool may_act(SoupServerMessage* msg) {
        auto* headers = soup_server_message_get_request_headers(msg);
        const char* t = soup_message_headers_get_one(headers, "X-Qv-Token");
        if (!t || !same_secret(t, token)) {
            respond_text(msg, 403, "a valid X-Qv-Token header is required");
            return false;
        }
        const char* o = soup_message_headers_get_one(headers, "Origin");
        if (!o || o != origin()) {
            respond_text(msg, 403, "requests from " + (o ? std::string(o) : std::string("an unknown origin")) +
                                       " are refused");
            return false;
        }
        return true;
    }

    void handle(SoupServerMessage* msg, const char* path, GHashTable* query) {
        if (!host_ok(msg)) return respond_text(msg, 403, "unknown host");
        const std::string_view p = path ? path : "/";
        // These paths are settled before token_ok, so a token in the address or cookie does not
        // open them. The bridge script is left out because a script tag cannot send the token
        // header.
        if (p == "/__events" || (p.starts_with("/__serve/") && p != kBridgePath)) {
            if (!may_act(msg)) return;
            if (p == "/__events") return events(msg, query);
            if (p == "/__serve/dialog") return dialog_answer(msg);
            return respond_text(msg, 404, "not found");
        }
        bool from_query = false;
        if (!token_ok(msg, query, from_query)) return respond_text(msg, 403, "a valid token is required");
        // Later requests for scripts and images do not repeat the token from the address, so the
        // cookie has to carry it. HttpOnly keeps page scripts from reading it.
        if (from_query) {
            std::string cookie = std::string(kCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict";
            soup_message_headers_append(soup_server_message_get_response_headers(msg), "Set-Cookie", cookie.c_str());
        }
        const std::string method = soup_server_message_get_method(msg);
        // Comes before the method test, because commands may use methods other than GET and HEAD.
        // The prefix is seven characters long, so "/__ipc/abc" passes on "abc".
        if (p.starts_with("/__ipc/")) return ipc(msg, p.substr(7));
        if (method != "GET" && method != "HEAD") return respond_text(msg, 405, "method not allowed");
        if (p == kBridgePath) {
            auto js = http_bridge_script();
            return respond(msg, 200, "text/javascript; charset=utf-8", js.data(), js.size());
        }
        // Each page is answered with the configured content security policy and the path of the
        // bridge script.
        PageOptions page{app->config().csp, kBridgePath};
        const char* raw_path = g_uri_get_path(soup_server_message_get_uri(msg));
        auto answer = app->assets().answer(raw_path ? raw_path : "/", page);
        auto* headers = soup_server_message_get_response_headers(msg);
        for (const auto& [k, v] : answer.headers) {
            // Content-Type is left to respond, which sets it from the answer's mime type.
            if (k != "Content-Type") soup_message_headers_append(headers, k.c_str(), v.c_str());
        }
        soup_message_headers_append(headers, "Cache-Control", "no-store");
        std::string type = content_type_header(answer.mime);
        respond(msg, answer.status, type, answer.body.data(), answer.body.size());
    }

    // Turns an HTTP request into an IpcRequest and holds the message until App replies. There is
    // one window here, so the request is always for "main".
    void ipc(SoupServerMessage* msg, std::string_view encoded) {
        IpcRequest in;
        in.method = soup_server_message_get_method(msg);
        in.command = request_path(encoded).substr(1);
        in.window = "main";
        SoupMessageHeadersIter it;
        soup_message_headers_iter_init(&it, soup_server_message_get_request_headers(msg));
        const char *name = nullptr, *value = nullptr;
        while (soup_message_headers_iter_next(&it, &name, &value)) {
            std::string n = name;
            // Header names are case-insensitive in HTTP, so they are passed on in lower case. The
            // unsigned char parameter matters: tolower is undefined for negative values.
            std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (n == "x-qv-page") in.sink = value ? value : "";
            in.headers.emplace_back(std::move(n), value ? value : "");
        }
        // A request that does not name its page still gets a non-empty sink.
        if (in.sink.empty()) in.sink = "http";
        SoupMessageBody* body = soup_server_message_get_request_body(msg);
        // An oversized body is flagged and not copied, which leaves App to word the refusal.
        if (body && static_cast<std::size_t>(body->length) > kMaxIpcBody) {
            in.body_too_large = true;
        } else if (body && body->length > 0) {
            GBytes* bytes = soup_message_body_flatten(body);
            gsize n = 0;
            auto* data = static_cast<const unsigned char*>(g_bytes_get_data(bytes, &n));
            in.body.assign(data, data + n);
            g_bytes_unref(bytes);
        }
        // The reply may come after this function has returned, so the message is kept alive by a
        // reference that the callback gives back. Pausing comes before handle_ipc so that a reply
        // given within that call also finds a paused message to resume.
        g_object_ref(msg);
        soup_server_message_pause(msg);
        app->handle_ipc(std::move(in), [msg](IpcResponse r) {
            std::string type = content_type_header(r.mime);
            respond(msg, r.status, type, r.body.data(), r.body.size());
            soup_server_message_unpause(msg);
            g_object_unref(msg);
        });
    }

    // Events by long polling: a page's first poll makes it ready; a poll
    // answers at once with what waits, else when the next event comes (or
    // with nothing after a while, so that no request hangs forever). A page
    // that stops polling (closed, reloaded, or an id nobody polls again) is
    // forgotten after a while with everything queued for it.
    struct Poller {
        std::deque<Json> outbox;
        // The waiting request, or null. While set, it holds a reference that whoever clears it
        // must release.
        SoupServerMessage* parked = nullptr;
        // Source ids of the two timers, with 0 for not running: timeout ends a waiting poll, idle
        // forgets a page that has stopped asking.
        guint timeout = 0;
        guint idle = 0;
    };
    std::map<std::string, Poller> pollers;
    // Limits what a page that is not polling can pile up; beyond it the oldest events are dropped.
    static constexpr std::size_t kMaxOutbox = 1000;
    guint poll_ms = 25000;
    guint idle_ms = 60000;

    // Holds the id rather than a pointer to the Poller, because the Poller may have been erased by
    // the time the signal comes.
    struct PollerRef {
        Impl* self;
        std::string id;
    };
    // Calls fn(self, id) once after ms on the main loop.
    guint after(guint ms, const std::string& id, void (*fn)(Impl*, const std::string&)) {
        struct Call {
            Impl* self;
            std::string id;
            void (*fn)(Impl*, const std::string&);
        };
        // GLib owns the Call and deletes it through the last argument, whether the timer fired or
        // was removed early. The id passed to fn therefore stays valid for the whole call, even if
        // fn erases the page.
        return g_timeout_add_full(
            G_PRIORITY_DEFAULT, ms,
            [](gpointer data) -> gboolean {
                auto* c = static_cast<Call*>(data);
                c->fn(c->self, c->id);
                return G_SOURCE_REMOVE;
            },
            new Call{this, id, fn}, [](gpointer data) { delete static_cast<Call*>(data); });
    }

    // No poll waits for the page any more: it has idle_ms to ask again.
    void unparked(const std::string& id) {
        auto it = pollers.find(id);
        // Does nothing if a poll is waiting or the countdown already runs, so repeated calls
        // neither stack timers nor extend the time.
        if (it == pollers.end() || it->second.parked || it->second.idle) return;
        it->second.idle = after(idle_ms, id, [](Impl* self, const std::string& page) {
            auto found = self->pollers.find(page);
            if (found == self->pollers.end()) return;
            // The source is ending by itself, so its id is cleared first; otherwise forget would
            // try to remove it again.
            found->second.idle = 0;
            if (!found->second.parked) self->forget(page);
        });
    }

    // Detaches the page before its Poller goes, so that no more events are queued for it. Both
    // timers are stopped as well, since their ids are lost with the entry.
    void forget(const std::string& id) {
        auto it = pollers.find(id);
        if (it == pollers.end()) return;
        app->events().detach_page(id);
        if (it->second.timeout) g_source_remove(it->second.timeout);
        if (it->second.idle) g_source_remove(it->second.idle);
        pollers.erase(it);
    }

    // Sends all queued events as one JSON array to the waiting request, or [] if there are none.
    // With no request waiting it returns early and the events stay queued for the next poll.
    void answer_poll(const std::string& id) {
        auto it = pollers.find(id);
        if (it == pollers.end() || !it->second.parked) return;
        auto& p = it->second;
        Json list = Json::array();
        for (auto& e : p.outbox) list.push_back(std::move(e));
        p.outbox.clear();
        // Invalid UTF-8 in a payload is replaced; the default setting would throw here.
        auto text = list.dump(-1, ' ', false, Json::error_handler_t::replace);
        // Cleared before the message resumes, so the "finished" handler no longer recognises it
        // and the reference is released just once.
        SoupServerMessage* msg = std::exchange(p.parked, nullptr);
        if (p.timeout) g_source_remove(std::exchange(p.timeout, 0));
        respond(msg, 200, "application/json", text.data(), text.size());
        soup_server_message_unpause(msg);
        g_object_unref(msg);
        // The page now has no waiting request, so its idle countdown starts here; the next poll
        // stops it.
        unparked(id);
    }

    // The bridge names its document with a random UUID.
    static bool page_id_ok(std::string_view id) {
        // A UUID has 36 characters, so it fits well within the 64 allowed. The limit and the
        // character set keep odd ids from becoming map keys.
        if (id.empty() || id.size() > 64) return false;
        return std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '-'; });
    }

    void events(SoupServerMessage* msg, GHashTable* query) {
        // A POST, so that the browser sends the page's Origin.
        if (std::string_view(soup_server_message_get_method(msg)) != "POST") {
            return respond_text(msg, 405, "method not allowed");
        }
        const char* page = query ? static_cast<const char*>(g_hash_table_lookup(query, "page")) : nullptr;
        if (!page || !page_id_ok(page)) return respond_text(msg, 400, "page is required");
        const std::string id = page;
        soup_message_headers_append(soup_server_message_get_response_headers(msg), "Cache-Control", "no-store");
        // Must be worked out before the next line, which creates the entry. References into a
        // std::map stay valid while other pages are added, so p can be used to the end.
        const bool first = !pollers.contains(id);
        auto& p = pollers[id];
        if (p.parked) answer_poll(id);  // an older poll of the same page gives way
        // Has to follow answer_poll, which starts the idle countdown for the older request; left
        // running, it would be pointless while this one waits.
        if (p.idle) g_source_remove(std::exchange(p.idle, 0));
        // The message outlives this handler while it is parked. The reference is released in
        // answer_poll or, if the client goes away first, in the "finished" handler.
        g_object_ref(msg);
        soup_server_message_pause(msg);
        p.parked = msg;
        g_signal_connect_data(msg, "finished", G_CALLBACK(+[](SoupServerMessage* m, gpointer data) {
                                  auto* c = static_cast<PollerRef*>(data);
                                  auto it = c->self->pollers.find(c->id);
                                  // "finished" also comes for polls that were answered normally,
                                  // and by then a newer one may be parked. Only if this very
                                  // message is still waiting did the client leave early, and then
                                  // the clean-up falls to this handler.
                                  if (it != c->self->pollers.end() && it->second.parked == m) {
                                      if (it->second.timeout) g_source_remove(std::exchange(it->second.timeout, 0));
                                      it->second.parked = nullptr;
                                      g_object_unref(m);
                                      c->self->unparked(c->id);
                                  }
                              }),
                              new PollerRef{this, id},
                              [](gpointer data, GClosure*) { delete static_cast<PollerRef*>(data); }, GConnectFlags{});
        if (first) {
            // Attached once per page, on its first poll; the callback lives on between polls and
            // fills the outbox meanwhile.
            app->events().attach_page(id, "main", [this, id](std::string_view event, const Json& payload,
                                                             const std::vector<std::int64_t>& handlers) {
                auto it = pollers.find(id);
                if (it == pollers.end()) return;
                auto& q = it->second.outbox;
                // With 1000 events waiting, the oldest makes room for the new one, so the length
                // stays at 1000.
                if (q.size() >= kMaxOutbox) q.pop_front();
                q.push_back(Json{{"event", event}, {"payload", payload}, {"handlers", handlers}});
                answer_poll(id);
            });
            app->events().page_ready(id, id);
        }
        // Events that came in between two polls are delivered at once instead of waiting for the
        // next one.
        if (!p.outbox.empty()) return answer_poll(id);
        p.timeout = after(poll_ms, id, [](Impl* self, const std::string& waiting) {
            auto it = self->pollers.find(waiting);
            if (it == self->pollers.end()) return;
            // This timer is just ending, so answer_poll must not find its id and remove it.
            it->second.timeout = 0;
            self->answer_poll(waiting);
        });
    }

    // A test's answer for the next dialog.
    void dialog_answer(SoupServerMessage* msg) {
        if (std::string(soup_server_message_get_method(msg)) != "POST") return respond_text(msg, 405, "method not allowed");
        SoupMessageBody* body = soup_server_message_get_request_body(msg);
        GBytes* bytes = soup_message_body_flatten(body);
        gsize n = 0;
        auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &n));
        // With exceptions turned off, bad JSON gives a discarded value, which is tested below,
        // instead of throwing through libsoup's C code.
        Json answer = Json::parse(data, data + n, nullptr, false);
        g_bytes_unref(bytes);
        if (answer.is_discarded()) return respond_text(msg, 400, "the answer must be JSON");
        dialogs->push(std::move(answer));
        respond(msg, 200, "application/json", "null", 4);
    }
};

// Builds the server, binds it to the IPv4 loopback address and tells App which origin to accept.
// On failure the half-built server is cleaned up by the destructor when s goes out of scope.
Result<std::unique_ptr<HttpServer>> HttpServer::start(App& app, std::uint16_t port, std::string token,
                                                      std::shared_ptr<ScriptedDialogs> dialogs) {
    std::unique_ptr<HttpServer> s(new HttpServer());
    s->impl_ = std::make_unique<Impl>();
    auto& impl = *s->impl_;
    impl.app = &app;
    // An empty token asks for a random one; a given token is used as it is.
    impl.token = token.empty() ? random_token() : std::move(token);
    impl.dialogs = std::move(dialogs);
    impl.server = soup_server_new("server-header", "quorvel", nullptr);
    soup_server_add_handler(
        impl.server, nullptr,
        [](SoupServer*, SoupServerMessage* msg, const char* path, GHashTable* query, gpointer self) {
            static_cast<Impl*>(self)->handle(msg, path, query);
        },
        &impl, nullptr);
    // The size check must be connected when a request starts, because the handler above runs only
    // after the whole body has been read.
    g_signal_connect(impl.server, "request-started", G_CALLBACK(+[](SoupServer*, SoupServerMessage* msg, gpointer) {
                         g_signal_connect(msg, "got-headers", G_CALLBACK(refuse_oversized_body), nullptr);
                     }),
                     nullptr);
    // Connections are accepted on the main loop, which a data command may hold
    // for minutes while it waits for a guide export. The default backlog of 10
    // then overflows and the kernel drops further connections, which fail after
    // their SYN retries; a deep backlog keeps them until the loop accepts again.
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* address = g_inet_socket_address_new(loopback, port);
    GError* err = nullptr;
    GSocket* socket = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, &err);
    gboolean ok = socket != nullptr;
    if (ok) {
        g_socket_set_listen_backlog(socket, SOMAXCONN);
        // The steps stop at the first failure, which fills err. TRUE allows the address to be
        // reused, so a restart on the same port is not held up by old connections that are still
        // closing.
        ok = g_socket_bind(socket, address, TRUE, &err) && g_socket_listen(socket, &err) &&
             soup_server_listen_socket(impl.server, socket, SoupServerListenOptions{}, &err);
        g_object_unref(socket);
    }
    g_object_unref(address);
    g_object_unref(loopback);
    if (!ok) {
        std::string why = err ? err->message : "unknown error";
        g_clear_error(&err);
        return fail("cannot listen on 127.0.0.1:" + std::to_string(port), why);
    }
    // With port 0 the system picks a free one, so the real number is read back from the server:
    // asking for 0 might give 40123, and origin() then ends in ":40123".
    GSList* uris = soup_server_get_uris(impl.server);
    if (uris) impl.port = static_cast<std::uint16_t>(g_uri_get_port(static_cast<GUri*>(uris->data)));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    s->port_ = impl.port;
    s->token_ = impl.token;
    // Has to come after the port is known, since App compares the Origin of IPC requests with this
    // text.
    app.set_ipc_origin(impl.origin());
    return s;
}

HttpServer::~HttpServer() {
    if (impl_ && impl_->server) {
        for (auto& [id, p] : impl_->pollers) {
            // The callback attached for the page points at this Impl, so it must be gone before
            // Impl is destroyed.
            impl_->app->events().detach_page(id);
            if (p.timeout) g_source_remove(p.timeout);
            if (p.idle) g_source_remove(p.idle);
            if (p.parked) g_object_unref(p.parked);
        }
        soup_server_disconnect(impl_->server);
        g_object_unref(impl_->server);
    }
}

// Applies to timers started from now on; those already running keep their old times.
void HttpServer::set_poll_times(std::chrono::milliseconds poll, std::chrono::milliseconds idle) {
    impl_->poll_ms = static_cast<guint>(poll.count());
    impl_->idle_ms = static_cast<guint>(idle.count());
}

// Counts pages between two polls as well, until their idle time has run out.
std::size_t HttpServer::polled_pages() const { return impl_->pollers.size(); }

// The address to open first: its token is accepted from the query, and the answer then sets the
// cookie for the requests that follow.
std::string HttpServer::address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_; }

}  // namespace qv::shell
