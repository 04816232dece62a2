#include "qv/app/desktop.hpp"

#include <glib-unix.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>

#include "qv/app/api.hpp"
#include "qv/app/pack_store.hpp"
#include "qv/app/runtime.hpp"
#include "qv/app/sim_services.hpp"
#include "qv/app/startup.hpp"
#include "qv/app/updater.hpp"
#include "qv/shell/plugins.hpp"
#include "qv/shell/serve.hpp"
#include "qv/shell/single_instance.hpp"
#include "qv/shell/window.hpp"
#include "ui_assets.hpp"

namespace fs = std::filesystem;

namespace qv::app {

// The compiled-in configuration; when the web API is a development service on
// this machine over plain HTTP (QUORVEL_API), its origin joins connect-src so
// that the interface can reach it, and img-src for the listing pictures it
// serves; so do the simulator's services given on this machine
// (QV_SIM_SERVICES). One copy per admitted set of origins lives as long as the
// program, since contexts point at their configuration.
namespace {

const shell::Config& page_config() {
    static std::mutex mutex;
    static std::map<std::vector<std::string>, shell::Config> configs;
    std::vector<std::string> origins;
    if (auto api = loopback_http_origin(api_base_url())) origins.push_back(*api);
    const SimServices sim = sim_services();
    for (const auto& o : sim.loopback_origins) {
        if (std::ranges::find(origins, o) == origins.end()) origins.push_back(o);
    }
    std::lock_guard lock(mutex);
    auto it = configs.find(origins);
    if (it == configs.end()) {
        shell::Config c = shell::compiled_config();
        if (!origins.empty()) {
            c.csp = shell::csp_extend(std::move(c.csp), "connect-src", origins);
            c.csp = shell::csp_extend(std::move(c.csp), "img-src", origins);
        }
        it = configs.emplace(origins, std::move(c)).first;
    }
    return it->second;
}

}  // namespace

shell::Context build_context(const shell::AssetTable& assets) {
    const auto& config = page_config();
    const auto* window = config.window("main");
    if (!window) throw std::runtime_error("the configuration has no window \"main\"");
    if (!shell::Assets(assets).find("/" + window->url)) {
        throw std::runtime_error("the window's page " + window->url + " is not among the embedded assets");
    }
    for (const auto& entry : shell::PermissionSet::compiled().entries()) {
        if (entry.find('|') == std::string::npos) throw std::runtime_error("malformed permission " + entry);
    }
    return {&config, &shell::PermissionSet::compiled(), &assets};
}

shell::Context build_context_on_big_stack(const std::function<shell::Context()>& build) {
    struct Job {
        const std::function<shell::Context()>* build;
        shell::Context result;
        std::string panic;
    } job{&build, {}, {}};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kContextStackSize);
    pthread_t thread;
    int rc = pthread_create(
        &thread, &attr,
        [](void* p) -> void* {
            auto* j = static_cast<Job*>(p);
            try {
                j->result = (*j->build)();
            } catch (const std::exception& e) {
                j->panic = e.what();
            } catch (...) {
                j->panic = "unknown error";
            }
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        std::cerr << "unable to create thread with 8MiB stack: " << std::strerror(rc) << std::endl;
        std::abort();
    }
    pthread_join(thread, nullptr);
    if (!job.panic.empty()) {
        std::cerr << "the generated context panicked during creation: " << job.panic << std::endl;
        std::_Exit(101);
    }
    return job.result;
}

WindowFit fit_window(unsigned width, unsigned height, double scale) {
    WindowFit fit;
    fit.width = std::max(std::min(width / scale * 0.94, 1380.0), 1100.0);
    fit.height = std::max(std::min(height / scale * 0.90, 880.0), 700.0);
    fit.resize = fit.width < 1380.0 || fit.height < 880.0;
    return fit;
}

bool updater_key_usable(const Json& plugins) {
    if (!plugins.is_object()) return false;
    auto section = plugins.find("updater");
    if (section == plugins.end() || !section->is_object()) return false;
    auto key = section->find("pubkey");
    if (key == section->end() || !key->is_string()) return false;
    const auto& text = key->get_ref<const std::string&>();
    return text.find_first_not_of(" \t\r\n\v\f") != std::string::npos;
}

Result<void> setup_app(shell::App& app, const SetupOptions& options) {
    // 1. The update plugin, only with a usable key.
    if (updater_key_usable(app.config().plugins)) {
        Result<void> registered = fail("this build carries no update plugin");
        if (options.make_updater) {
            auto plugin = options.make_updater(app);
            if (plugin) {
                auto* p = plugin->get();
                app.add_plugin(std::move(*plugin));
                registered = p->setup(app);
            } else {
                registered = std::unexpected(plugin.error());
            }
        }
        if (!registered) std::cerr << "updater unavailable: " << registered.error().message << std::endl;
    }
    // Without one the page's check gets "no updates configured" as an answer.
    if (app.plugin("updater") == nullptr) app.add_plugin(make_no_updates_plugin());

    // 2. The application-data folder.
    fs::path data_dir;
    if (options.data_dir) {
        data_dir = *options.data_dir;
    } else {
        auto dir = default_data_dir();
        if (!dir) return std::unexpected(dir.error());
        data_dir = *dir;
    }
    // 3-4. The free pack's path and the state (make_app_state creates the folder).
    auto state = make_app_state(data_dir, options.free_pack ? options.free_pack : default_free_pack());
    if (!state) return fail("cannot create the application-data folder " + data_dir.string(), state.error().describe());
    app.set_app_data_dir(data_dir);

    // 5-6. The newest installed pack, else the free pack.
    open_startup_pack(**state);

    // 7. Every command can receive the state from here on.
    app.manage(std::move(*state));

    // 8. The window fit for small screens.
    if (shell::Window* window = app.window("main")) {
        if (auto monitor = window->current_monitor()) {
            auto fit = fit_window(monitor->width, monitor->height, monitor->scale);
            if (fit.resize) {
                window->set_size(fit.width, fit.height);
                window->center();
            }
        }
    }

    // 9. Deep links: the plugin registered at start is an invariant.
    auto* deep_link = dynamic_cast<shell::DeepLinkPlugin*>(app.plugin("deep-link"));
    if (!deep_link) return fail("the deep-link plugin is not registered");
    if (options.forward_deep_links) {
        auto forward = options.forward_deep_links;
        app.events().listen(shell::DeepLinkPlugin::kNewUrlEvent,
                            [&app, forward](const Json& payload) { forward(app, payload); });
    }
    return {};
}

void on_second_instance(shell::App& app, const std::vector<std::string>& args, const std::string&) {
    if (auto* deep_link = dynamic_cast<shell::DeepLinkPlugin*>(app.plugin("deep-link"))) {
        deep_link->handle_cli(app, args);
    }
    if (shell::Window* window = app.window("main")) window->focus();
    constexpr std::string_view kPrefix = "quorvel://";
    for (const auto& arg : args) {
        if (arg.size() > 9 && arg.compare(0, kPrefix.size(), kPrefix) == 0) {
            app.events().emit("deep-link", Json(arg));
            break;
        }
    }
}

void forward_deep_links(shell::App& app, const Json& payload) {
    Json list = payload;
    if (payload.is_string()) list = Json::parse(payload.get<std::string>(), nullptr, false);
    if (!list.is_array()) return;
    std::vector<std::string> addresses;
    for (const auto& entry : list) {
        if (!entry.is_string()) return;
        GUri* uri = g_uri_parse(entry.get_ref<const std::string&>().c_str(), G_URI_FLAGS_ENCODED, nullptr);
        if (uri == nullptr) return;
        gchar* text = g_uri_to_string(uri);
        addresses.emplace_back(text);
        g_free(text);
        g_uri_unref(uri);
    }
    for (const auto& address : addresses) app.events().emit("deep-link", Json(address));
}

namespace {

std::vector<std::string> own_command_line() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0')) args.push_back(arg);
    return args;
}

}  // namespace

void register_plugins(shell::App& app, std::shared_ptr<shell::DialogBackend> dialogs) {
    app.add_plugin(shell::make_app_plugin());
    app.add_plugin(shell::make_event_plugin());
    app.add_plugin(std::make_unique<shell::DeepLinkPlugin>());
    app.add_plugin(shell::make_opener_plugin());
    app.add_plugin(shell::make_dialog_plugin(std::move(dialogs)));
    app.add_plugin(shell::make_process_plugin());
}

int run_app() {
    const auto args = own_command_line();
    std::error_code exe_error;
    const fs::path program = fs::read_symlink("/proc/self/exe", exe_error);
    shell::Context context =
        build_context_on_big_stack([] { return build_context(qv::generated::ui_assets()); });
    bool restart = false;
    {
        // One instance per user: a second start hands over its arguments
        // before GTK starts and ends here.
        std::unique_ptr<shell::SingleInstance> instance;
        if (auto dir = shell::SingleInstance::default_dir(); !dir) {
            std::cerr << "quorvel: running without the single-instance check: " << dir.error().describe() << std::endl;
        } else {
            std::error_code ec;
            auto acquired = shell::SingleInstance::acquire(*dir, args, fs::current_path(ec).string());
            if (!acquired) {
                std::cerr << "quorvel: running without the single-instance check: " << acquired.error().describe()
                          << std::endl;
            } else if (!*acquired) {
                return 0;
            } else {
                instance = std::move(*acquired);
            }
        }
        // The app's end waits for the runtime's jobs that reach its state; the
        // runtime, declared first, outlives it.
        Runtime runtime;
        shell::App app(context, dispatch_command, &runtime);
        register_plugins(app, shell::make_gtk_dialogs());
        if (instance) {
            instance->listen([&app](std::vector<std::string> second_args, std::string cwd) {
                on_second_instance(app, second_args, cwd);
            });
        }
        // The folder of step 2 of the setup hook, resolved early so that the
        // web view can start beside the hook.
        auto data_dir = default_data_dir();
        if (!data_dir) {
            std::cerr << "error while running Quorvel: " << data_dir.error().describe() << std::endl;
            return 1;
        }
        app.set_app_data_dir(*data_dir);
        // The setup hook and the command handler (given to App) follow; the
        // window runs them in that order.
        SetupOptions options;
        options.data_dir = *data_dir;
        options.forward_deep_links = forward_deep_links;
        options.make_updater = make_updater;
        auto run = shell::run_window(app, [&options](shell::App& a) { return setup_app(a, options); });
        if (!run) {
            std::cerr << "error while running Quorvel: " << run.error().describe() << std::endl;
            return 1;
        }
        restart = *run;
    }
    if (restart && !args.empty()) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // The program's path as it was at start: an update has put a new
        // program there, while /proc/self/exe still names the old one.
        ::execv(program.empty() ? "/proc/self/exe" : program.c_str(), argv.data());
        std::cerr << "quorvel: cannot restart: " << std::strerror(errno) << std::endl;
        return 1;
    }
    return 0;
}

int run_serve(int argc, char** argv) {
    constexpr std::string_view kUsage = "usage: quorvel --serve PORT [--data-dir DIR] [--free-pack FILE]";
    std::optional<std::uint16_t> port;
    SetupOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (arg == "--serve") {
            auto v = value();
            char* end = nullptr;
            long n = v ? std::strtol(v->c_str(), &end, 10) : -1;
            if (!v || v->empty() || *end != '\0' || n < 0 || n > 65535) {
                std::cerr << "quorvel: --serve needs a port from 0 to 65535\n" << kUsage << std::endl;
                return 2;
            }
            port = static_cast<std::uint16_t>(n);
        } else if (arg == "--data-dir" || arg == "--free-pack") {
            auto v = value();
            if (!v) {
                std::cerr << "quorvel: " << arg << " needs a value\n" << kUsage << std::endl;
                return 2;
            }
            (arg == "--data-dir" ? options.data_dir : options.free_pack) = fs::path(*v);
        } else {
            std::cerr << "quorvel: unknown option " << arg << "\n" << kUsage << std::endl;
            return 2;
        }
    }
    if (!port) {
        std::cerr << kUsage << std::endl;
        return 2;
    }

    shell::Context context =
        build_context_on_big_stack([] { return build_context(qv::generated::ui_assets()); });
    Runtime runtime;
    shell::App app(context, dispatch_command, &runtime);
    auto dialogs = std::make_shared<shell::ScriptedDialogs>();
    register_plugins(app, dialogs);
    if (auto r = app.setup_plugins(); !r) {
        std::cerr << "error while running Quorvel: " << r.error().describe() << std::endl;
        return 1;
    }
    if (auto r = setup_app(app, options); !r) {
        std::cerr << "error while running Quorvel: " << r.error().describe() << std::endl;
        return 1;
    }
    auto server = shell::HttpServer::start(app, *port, {}, dialogs);
    if (!server) {
        std::cerr << "quorvel: " << server.error().describe() << std::endl;
        return 1;
    }
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    std::vector<guint> signals;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        signals.push_back(g_unix_signal_add(sig, [](gpointer l) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(l));
            return G_SOURCE_CONTINUE;
        }, loop));
    }
    app.set_quit([loop] { g_main_loop_quit(loop); });
    std::cout << "serving " << (*server)->address() << std::endl;
    g_main_loop_run(loop);
    for (guint id : signals) g_source_remove(id);
    app.set_quit(nullptr);
    server->reset();
    g_main_loop_unref(loop);
    return 0;
}

}  // namespace qv::app
