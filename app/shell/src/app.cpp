#include "qv/shell/app.hpp"

#include <gio/gio.h>
#include <glib.h>

#include <cstdlib>
#include <mutex>

#include "qv/app/runtime.hpp"

namespace qv::shell {

std::string ipc_body_too_large_message() {
    return "request body too large: the limit is " + std::to_string(kMaxIpcBody >> 20) + " MiB";
}

std::string unsupported_message(std::string_view name) {
    return std::string(name) + " is not supported by this shell";
}

App::App(Context ctx, CommandHandler handler, qv::app::Runtime* runtime)
    : ctx_(ctx), assets_(*ctx.assets), handler_(std::move(handler)), runtime_(runtime) {
    launcher_ = [](const std::string& uri) -> Result<void> {
        GError* err = nullptr;
        if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &err)) {
            std::string msg = err ? err->message : "no application can open it";
            g_clear_error(&err);
            return fail("cannot open " + uri, msg);
        }
        return {};
    };
}

App::~App() {
    // Jobs still on the runtime reach the state (a warm-up of the typesetting
    // engine runs for seconds after its command answered): they end before it
    // does. The runtime may outlive this app and serve another.
    if (runtime_) runtime_->wait_idle();
}

void App::add_plugin(std::unique_ptr<Plugin> plugin) { plugins_.push_back(std::move(plugin)); }

Plugin* App::plugin(std::string_view name) const {
    for (const auto& p : plugins_) {
        if (p->name() == name) return p.get();
    }
    return nullptr;
}

Result<void> App::setup_plugins() {
    for (const auto& p : plugins_) {
        if (auto r = p->setup(*this); !r) return fail("plugin " + p->name() + ": " + r.error().message, r.error().cause);
    }
    return {};
}

void App::manage(std::unique_ptr<qv::app::AppState> state) { state_ = std::move(state); }

Window* App::window(std::string_view label) const {
    const auto* w = config().window(label);
    return w ? window_ : nullptr;
}

void App::on_main(std::function<void()> fn) {
    if (g_main_context_is_owner(g_main_context_default())) {
        fn();
        return;
    }
    auto* boxed = new std::function<void()>(std::move(fn));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void App::exit_loop(bool restart) {
    restart_ = restart_ || restart;
    if (quit_) quit_();
}

std::filesystem::path App::app_data_dir() const { return data_dir_; }

std::filesystem::path App::documents_dir() const {
    if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS)) return dir;
    return std::filesystem::path(g_get_home_dir()) / "Documents";
}

Result<void> App::open_with_default_app(const std::filesystem::path& file) {
    if (auto ok = check_not_launchable(file); !ok) return ok;
    gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    if (!uri) return fail("cannot open " + file.string(), "not an absolute path");
    std::string u = uri;
    g_free(uri);
    return launch(u);
}

void App::emit(std::string_view event, const Json& payload) {
    std::string e(event);
    on_main([this, e, payload] { events_.emit(e, payload); });
}

namespace {

std::string header_value(const Headers& headers, std::string_view name) {
    for (const auto& [k, v] : headers) {
        if (k == name) return v;
    }
    return {};
}

IpcResponse error_response(int status, std::string_view message) {
    auto text = Json(std::string(message)).dump(-1, ' ', false, Json::error_handler_t::replace);
    return {status, "application/json", Bytes(text.begin(), text.end())};
}

IpcResponse encode(const qv::app::CommandReply& reply) {
    if (!reply.ok) {
        auto text = reply.value.dump(-1, ' ', false, Json::error_handler_t::replace);
        return {400, "application/json", Bytes(text.begin(), text.end())};
    }
    if (reply.raw) return {200, "application/octet-stream", *reply.raw};
    auto text = reply.value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return {200, "application/json", Bytes(text.begin(), text.end())};
}

// Answers exactly once: a second reply is dropped, and a command that lets go
// of its reply without answering gets an error answer instead of a request
// that never ends.
struct ReplyOnce {
    std::string name;
    std::function<void(IpcResponse)> respond;
    std::once_flag done;

    void send(IpcResponse r) {
        std::call_once(done, [&] {
            auto fn = std::move(respond);
            App::on_main([fn = std::move(fn), r = std::move(r)]() mutable { fn(std::move(r)); });
        });
    }
    ~ReplyOnce() { send(error_response(500, name + " ended without an answer")); }
};

}  // namespace

void App::handle_ipc(IpcRequest request, std::function<void(IpcResponse)> respond) {
    if (request.method != "POST") {
        respond(error_response(405, "IPC requests must use POST"));
        return;
    }
    const std::string origin = header_value(request.headers, "origin");
    if (origin != ipc_origin_) {
        respond(error_response(403, "requests from " + (origin.empty() ? std::string("an unknown origin") : origin) +
                                        " are refused"));
        return;
    }
    if (request.body_too_large || request.body.size() > kMaxIpcBody) {
        respond(error_response(413, ipc_body_too_large_message()));
        return;
    }

    std::variant<Json, Bytes> body;
    const std::string type = header_value(request.headers, "content-type");
    const bool json = type.starts_with("application/json") || (type.empty() && request.body.empty());
    if (json) {
        if (request.body.empty()) {
            body = Json::object();
        } else {
            try {
                body = Json::parse(request.body.begin(), request.body.end());
            } catch (const Json::parse_error& e) {
                std::string what = e.what();
                // Drop the library's "[json.exception.parse_error.N] " tag.
                if (auto at = what.find("] "); what.starts_with("[json.exception") && at != std::string::npos) {
                    what.erase(0, at + 2);
                }
                respond(error_response(400, "invalid JSON body for " + request.command + ": " + what));
                return;
            }
        }
    } else {
        body = std::move(request.body);
    }

    auto once = std::make_shared<ReplyOnce>();
    once->name = request.command;
    once->respond = std::move(respond);
    qv::app::ReplyFn reply = [once](qv::app::CommandReply r) { once->send(encode(r)); };

    if (auto pc = parse_plugin_command(request.command)) {
        if (!permissions().admits(request.window, *pc)) {
            reply(qv::app::CommandReply::error(not_allowed_message(request.command, request.window)));
            return;
        }
        Plugin* p = plugin(pc->plugin);
        Json args = std::holds_alternative<Json>(body) ? std::get<Json>(body) : Json();
        if (!args.is_object()) {
            reply(qv::app::CommandReply::error(request.command + " expects an object of named arguments"));
            return;
        }
        if (!p || !p->call(*this, PluginCall{pc->plugin, pc->command, std::move(args), request.window, request.sink,
                                                   header_value(request.headers, "x-qv-page")}, reply)) {
            reply(qv::app::CommandReply::error(unsupported_message(request.command)));
        }
        return;
    }
    if (!state_ || !runtime_ || !handler_) {
        reply(qv::app::CommandReply::error("the application is not ready for " + request.command));
        return;
    }
    const qv::app::CommandContext ctx{*state_, *runtime_, this};
    const std::string name = request.command;
    qv::app::CommandRequest cr{name, std::move(body), std::move(request.headers)};
    if (!handler_(ctx, std::move(cr), reply)) {
        reply(qv::app::CommandReply::error("Command " + name + " not found"));
    }
}

}  // namespace qv::shell
