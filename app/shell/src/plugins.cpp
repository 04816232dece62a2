/*
 * Answers the plugin commands a page sends: facts about the app, events, opening files and links,
 * restart, dialogs and deep links. A call method returns false without replying when the command
 * is not its own; otherwise it returns true and the reply is given at once or, for dialogs, by the
 * backend. The plugins work together through App: a path that a save dialog returns is granted in
 * the app state, and the opener accepts granted paths later. Deep links need setup to load the
 * schemes before handle_cli can match an address, which get_current then reports.
 */
#include "qv/shell/plugins.hpp"

#include <gio/gio.h>
#include <glib.h>
#include <webkit2/webkit2.h>

#include <filesystem>

namespace fs = std::filesystem;
using qv::app::CommandReply;
using qv::app::ReplyFn;

namespace qv::shell {
namespace {

// A missing key and a value of another type both give nullopt, so callers report them with the
// same message. An empty string counts as present.
std::optional<std::string> text_arg(const Json& args, const char* key) {
    auto it = args.find(key);
    if (it == args.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Names the command the way the page calls it, for example "plugin:opener|open_url needs the
// argument url (text)".
CommandReply missing(const PluginCall& call, const char* key, const char* type) {
    return CommandReply::error("plugin:" + call.plugin + "|" + call.command + " needs the argument " + key + " (" +
                               type + ")");
}

class AppPlugin : public Plugin {
public:
    std::string name() const override { return "app"; }
    bool call(App& app, const PluginCall& call, ReplyFn reply) override {
        const auto& c = call.command;
        if (c == "version") reply(CommandReply::success(app.config().version));
        else if (c == "name") reply(CommandReply::success(app.config().product_name));
        else if (c == "identifier") reply(CommandReply::success(app.config().identifier));
        else if (c == "shell_version") {
            // These functions report the WebKitGTK library loaded at run time, which can be newer
            // than the headers the program was built with.
            reply(CommandReply::success("WebKitGTK " + std::to_string(webkit_get_major_version()) + "." +
                                        std::to_string(webkit_get_minor_version()) + "." +
                                        std::to_string(webkit_get_micro_version())));
        } else if (c == "bundle_type") reply(CommandReply::success(nullptr));  // not run from an installer's bundle
        else if (c == "supports_multiple_windows") reply(CommandReply::success(false));
        else return false;
        return true;
    }
};

// Lets the page listen to events and send them through App::events(). The command is checked
// first, so an unknown one returns false before its arguments are looked at; all four known
// commands need a valid event name.
class EventPlugin : public Plugin {
public:
    std::string name() const override { return "event"; }
    bool call(App& app, const PluginCall& call, ReplyFn reply) override {
        const auto& c = call.command;
        if (c != "listen" && c != "unlisten" && c != "emit" && c != "emit_to") return false;
        auto event = text_arg(call.args, "event");
        if (!event) {
            reply(missing(call, "event", "text"));
            return true;
        }
        if (!valid_event_name(*event)) {
            reply(CommandReply::error("invalid event name " + *event +
                                      ": only letters, digits, '-', '/', ':' and '_' are allowed"));
            return true;
        }
        // The const operator[] needs the key to exist, hence the contains test. An event sent
        // without a payload carries null.
        const Json payload = call.args.contains("payload") ? call.args["payload"] : Json();
        if (c == "listen" || c == "unlisten") {
            // The page picks the id itself: listen with handler 7 answers 7, and the page hands
            // that 7 back as eventId to unlisten.
            const char* key = c == "listen" ? "handler" : "eventId";
            auto it = call.args.find(key);
            if (it == call.args.end() || !it->is_number_integer()) {
                reply(missing(call, key, "integer"));
                return true;
            }
            const auto id = it->get<std::int64_t>();
            if (c == "listen") app.events().listen_page(call.sink, call.doc, *event, id);
            else app.events().unlisten_page(call.sink, call.doc, *event, id);
            reply(CommandReply::success(c == "listen" ? Json(id) : Json()));
            return true;
        }
        if (c == "emit") {
            app.events().emit(*event, payload);
        } else {
            // The target is either a plain label such as "main" or an object such as {"label":
            // "main"}. The conditional yields a temporary, which the const reference keeps alive
            // to the end of the block.
            const auto& t = call.args.contains("target") ? call.args["target"] : Json();
            std::optional<std::string> label;
            if (t.is_string()) label = t.get<std::string>();
            else if (t.is_object()) label = text_arg(t, "label");
            if (!label) {
                reply(missing(call, "target", "window label"));
                return true;
            }
            app.events().emit_to(*label, *event, payload);
        }
        reply(CommandReply::success(nullptr));
        return true;
    }
};

// Opens links and files with the desktop's own programs or shows them in the file manager.
// Permission is checked before something is launched, and a refusal goes to the page as the reply.
// "return reply(...), true" sends the answer and marks the call as handled in one statement.
class OpenerPlugin : public Plugin {
public:
    std::string name() const override { return "opener"; }
    bool call(App& app, const PluginCall& call, ReplyFn reply) override {
        const auto& c = call.command;
        if (c != "open_url" && c != "open_path" && c != "reveal_item_in_dir") return false;
        // Refused outright rather than ignored, so the page does not believe its chosen program
        // was used. An explicit null counts as no choice.
        if (call.args.contains("with") && !call.args["with"].is_null()) {
            reply(CommandReply::error("opening with a named program is not supported"));
            return true;
        }
        if (c == "open_url") {
            auto url = text_arg(call.args, "url");
            if (!url) return reply(missing(call, "url", "text")), true;
            if (auto ok = app.permissions().check_url(*url); !ok) return reply(CommandReply::error(ok.error().message)), true;
            answer(reply, app.launch(*url));
        } else if (c == "open_path") {
            auto path = text_arg(call.args, "path");
            if (!path) return reply(missing(call, "path", "text")), true;
            if (auto ok = may_open(app, *path); !ok) return reply(CommandReply::error(ok.error().message)), true;
            answer(reply, app.open_with_default_app(*path));
        } else {
            std::vector<std::string> paths;
            // A single "path" and a "paths" list are both accepted and added together; list
            // entries that are not strings are skipped.
            if (auto one = text_arg(call.args, "path")) paths.push_back(*one);
            if (auto it = call.args.find("paths"); it != call.args.end() && it->is_array()) {
                for (const auto& p : *it) {
                    if (p.is_string()) paths.push_back(p.get<std::string>());
                }
            }
            if (paths.empty()) return reply(missing(call, "paths", "list of paths")), true;
            // The whole list is checked before reveal runs, so one refused path means that nothing
            // is shown.
            for (const auto& p : paths) {
                if (auto ok = may_open(app, p); !ok) return reply(CommandReply::error(ok.error().message)), true;
            }
            answer(reply, reveal(app, paths));
        }
        return true;
    }

private:
    static void answer(const ReplyFn& reply, const Result<void>& r) {
        reply(r ? CommandReply::success(nullptr) : CommandReply::error(r.error().describe()));
    }

    // The page may open or show only a file this run wrote where the user
    // chose (save dialog and export_path answers) or one in the guides
    // folder; anything else would reach the user's other files and folders.
    static Result<void> may_open(App& app, const std::string& path) {
        // The grant is looked up first, so a file the user chose passes even where check_path
        // would refuse its folder. Without an app state, check_path alone decides.
        if (auto* state = app.state(); state != nullptr && state->granted_paths.granted(path)) return {};
        return app.permissions().check_path(path, app.app_data_dir());
    }

    // The file manager's ShowItems over D-Bus; without one, the folder opened.
    static Result<void> reveal(App& app, const std::vector<std::string>& paths) {
        std::vector<std::string> uris;
        for (const auto& p : paths) {
            std::error_code ec;
            // With the error code overload, exists returns false instead of throwing when the path
            // cannot be examined, so that case is reported like a missing file.
            if (!fs::path(p).is_absolute() || !fs::exists(p, ec)) return fail("cannot reveal " + p, "no such file");
            gchar* uri = g_filename_to_uri(p.c_str(), nullptr, nullptr);
            if (!uri) return fail("cannot reveal " + p);
            uris.emplace_back(uri);
            g_free(uri);
        }
        if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
            GVariantBuilder b;
            g_variant_builder_init(&b, G_VARIANT_TYPE("as"));
            for (const auto& u : uris) g_variant_builder_add(&b, "s", u.c_str());
            // This blocks the calling thread for up to 3000 ms. The floating variant made by
            // g_variant_new, which also uses up the builder, is consumed by the call, so neither
            // needs freeing here. A null result means an error or a timeout and leads to the
            // fallback.
            GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                      "org.freedesktop.FileManager1", "ShowItems",
                                                      g_variant_new("(ass)", &b, ""), nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, nullptr);
            g_object_unref(bus);
            if (r) {
                g_variant_unref(r);
                return {};
            }
        }
        // Only the folder of the first path is opened, even if the others lie elsewhere.
        return app.open_with_default_app(fs::path(paths.front()).parent_path());
    }
};

class ProcessPlugin : public Plugin {
public:
    std::string name() const override { return "process"; }
    bool call(App& app, const PluginCall& call, ReplyFn reply) override {
        if (call.command != "restart") return false;
        // Checked before the success reply, because that answer cannot be taken back once it is
        // sent.
        if (!app.window("main")) {
            reply(CommandReply::error("restart needs the program's window"));
            return true;
        }
        reply(CommandReply::success(nullptr));
        // After the answer has gone out.
        g_idle_add_full(
            G_PRIORITY_LOW, [](gpointer a) -> gboolean {
                // The source holds a plain pointer, so App must still exist when the main loop
                // reaches it. G_SOURCE_REMOVE makes it run once.
                static_cast<App*>(a)->exit_loop(true);
                return G_SOURCE_REMOVE;
            },
            &app, nullptr);
        return true;
    }
};

// Passes dialog commands to the backend, which owns the reply from then on and may answer after
// call has returned. Options that are missing or not an object become an empty object, so the
// backend can rely on getting one.
class DialogPlugin : public Plugin {
public:
    explicit DialogPlugin(std::shared_ptr<DialogBackend> backend) : backend_(std::move(backend)) {}
    std::string name() const override { return "dialog"; }
    bool call(App& app, const PluginCall& call, ReplyFn reply) override {
        const Json options = call.args.contains("options") && call.args["options"].is_object() ? call.args["options"]
                                                                                              : Json::object();
        if (call.command == "open") backend_->open(app, options, std::move(reply));
        else if (call.command == "save") {
            // The chosen path becomes one the file commands may write.
            backend_->save(app, options, [&app, reply = std::move(reply)](CommandReply r) {
                // A null value, as when no path was chosen, grants nothing. The grant comes before
                // the reply, so the page can use the path as soon as it hears of it.
                if (r.ok && r.value.is_string()) {
                    if (auto* state = app.state()) state->granted_paths.grant(r.value.get<std::string>());
                }
                reply(std::move(r));
            });
        }
        else if (call.command == "message") {
            if (!text_arg(call.args, "message")) return reply(missing(call, "message", "text")), true;
            backend_->message(app, call.args, std::move(reply));
        } else {
            return false;
        }
        return true;
    }

private:
    std::shared_ptr<DialogBackend> backend_;
};

}  // namespace

std::unique_ptr<Plugin> make_app_plugin() { return std::make_unique<AppPlugin>(); }
std::unique_ptr<Plugin> make_event_plugin() { return std::make_unique<EventPlugin>(); }
std::unique_ptr<Plugin> make_opener_plugin() { return std::make_unique<OpenerPlugin>(); }
std::unique_ptr<Plugin> make_process_plugin() { return std::make_unique<ProcessPlugin>(); }
std::unique_ptr<Plugin> make_dialog_plugin(std::shared_ptr<DialogBackend> backend) {
    return std::make_unique<DialogPlugin>(std::move(backend));
}

// The lock lets answers be pushed from one thread while another takes them; they are used in the
// order they were pushed.
void ScriptedDialogs::push(Json answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
}

// With nothing queued the result is a success holding null, not an error, and the call does not
// wait for an answer to arrive.
CommandReply ScriptedDialogs::next() {
    std::lock_guard lock(mutex_);
    if (answers_.empty()) return CommandReply::success(nullptr);
    Json a = std::move(answers_.front());
    answers_.pop_front();
    return CommandReply::success(std::move(a));
}

// Reads the schemes from the "deep-link" section of the plugin configuration. No section at all is
// fine and leaves the list as it was; a section without a proper desktop.schemes list fails, as
// does an empty or non-text entry.
Result<void> DeepLinkPlugin::setup(App& app) {
    const auto& section = app.config().plugins;
    auto it = section.find("deep-link");
    if (it == section.end()) return {};
    const Json* schemes = nullptr;
    if (it->is_object() && it->contains("desktop") && (*it)["desktop"].is_object()) {
        auto s = (*it)["desktop"].find("schemes");
        if (s != (*it)["desktop"].end()) schemes = &*s;
    }
    if (!schemes || !schemes->is_array()) return fail("desktop.schemes must be a list of schemes");
    schemes_.clear();
    for (const auto& s : *schemes) {
        if (!s.is_string() || s.get<std::string>().empty()) return fail("desktop.schemes must be a list of schemes");
        schemes_.push_back(s.get<std::string>());
    }
    return {};
}

// Answers the last matched address as a list of one, or null when none has been matched yet.
bool DeepLinkPlugin::call(App&, const PluginCall& call, ReplyFn reply) {
    if (call.command != "get_current") return false;
    reply(CommandReply::success(current_ ? Json(*current_) : Json()));
    return true;
}

// Takes a command line as a deep link only if it has exactly two entries and the second parses as
// a URI; args[0] is not looked at. Other command lines leave current_ unchanged.
void DeepLinkPlugin::handle_cli(App& app, const std::vector<std::string>& args) {
    if (args.size() != 2) return;
    GUri* uri = g_uri_parse(args[1].c_str(), G_URI_FLAGS_ENCODED, nullptr);
    if (!uri) return;
    std::string scheme = g_uri_get_scheme(uri);
    // The address passed on is the parsed URI written out again, so it can differ slightly from
    // the typed text, for instance in the case of the scheme.
    gchar* text = g_uri_to_string(uri);
    std::string address = text;
    g_free(text);
    g_uri_unref(uri);
    for (const auto& s : schemes_) {
        // GLib gives the parsed scheme in lower case, so ignoring case lets a configured "Demo"
        // match "demo:open".
        if (g_ascii_strcasecmp(s.c_str(), scheme.c_str()) == 0) {
            // Stored before the event goes out, so a listener that asks get_current in response
            // already gets the new address.
            current_ = std::vector<std::string>{address};
            app.events().emit(kNewUrlEvent, Json::array({address}));
            return;
        }
    }
}

}  // namespace qv::shell
