#pragma once
// The running application as the shell holds it: the compiled-in context,
// the plugins in their order of registration, the events, the registered
// application state and the one way into commands, whichever front end (the
// window or the development HTTP server) delivers the requests.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qv/app/app_handle.hpp"
#include "qv/app/command.hpp"
#include "qv/app/state.hpp"
#include "qv/shell/assets.hpp"
#include "qv/shell/config.hpp"
#include "qv/shell/events.hpp"
#include "qv/shell/permissions.hpp"

namespace qv::shell {

class App;
class Window;

// The generated application context: configuration, the window's
// permissions and the embedded interface.
struct Context {
    const Config* config = nullptr;
    const PermissionSet* permissions = nullptr;
    const AssetTable* assets = nullptr;
};

using CommandHandler = std::function<bool(const qv::app::CommandContext&, qv::app::CommandRequest, qv::app::ReplyFn)>;

struct PluginCall {
    std::string plugin;
    std::string command;
    Json args;           // the body's named arguments (an object)
    std::string window;  // the label of the requesting window
    std::string sink;    // where the requesting document shows (events)
    std::string doc;     // the requesting document's id (events)
};

class Plugin {
public:
    virtual ~Plugin() = default;
    virtual std::string name() const = 0;
    // Once, in order of registration, before the window is built.
    virtual Result<void> setup(App&) { return {}; }
    // False when the plugin has no such command. The reply may come later,
    // from any thread.
    virtual bool call(App& app, const PluginCall& call, qv::app::ReplyFn reply) = 0;
};

// One IPC request as a front end received it.
struct IpcRequest {
    std::string method;
    std::string command;  // percent-decoded
    Headers headers;      // names in lower case
    Bytes body;
    bool body_too_large = false;
    std::string window = "main";
    std::string sink = "main";  // where the document shows: the window's label, or an HTTP page's id
};

struct IpcResponse {
    int status = 200;
    std::string mime;
    Bytes body;
};

inline constexpr std::size_t kMaxIpcBody = std::size_t{256} << 20;
std::string ipc_body_too_large_message();

class App final : public qv::app::AppHandle {
public:
    App(Context ctx, CommandHandler handler, qv::app::Runtime* runtime);
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    const Config& config() const { return *ctx_.config; }
    const PermissionSet& permissions() const { return *ctx_.permissions; }
    const Assets& assets() const { return assets_; }
    EventHub& events() { return events_; }

    void add_plugin(std::unique_ptr<Plugin> plugin);
    Plugin* plugin(std::string_view name) const;
    Result<void> setup_plugins();

    // The state registry: what every command receives.
    void manage(std::unique_ptr<qv::app::AppState> state);
    qv::app::AppState* state() const { return state_.get(); }

    // The expected Origin of IPC requests, set by the front end.
    void set_ipc_origin(std::string origin) { ipc_origin_ = std::move(origin); }
    const std::string& ipc_origin() const { return ipc_origin_; }

    // Every IPC request, on the main thread; respond runs once, on the main thread.
    void handle_ipc(IpcRequest request, std::function<void(IpcResponse)> respond);

    // Runs fn on the main thread: at once when already there, else through the main loop.
    static void on_main(std::function<void()> fn);

    void set_window(Window* window) { window_ = window; }
    Window* window(std::string_view label) const;

    // The application-data folder, set by the setup hook once it exists.
    void set_app_data_dir(std::filesystem::path dir) { data_dir_ = std::move(dir); }

    // Ends the event loop; with restart the program starts again afterwards.
    void set_quit(std::function<void()> quit) { quit_ = std::move(quit); }
    void exit_loop(bool restart);
    bool restart_requested() const { return restart_; }

    // AppHandle
    std::filesystem::path app_data_dir() const override;
    std::filesystem::path documents_dir() const override;
    Result<void> open_with_default_app(const std::filesystem::path& file) override;
    void emit(std::string_view event, const Json& payload) override;

    // The opener's launcher; tests replace it.
    using Launcher = std::function<Result<void>(const std::string& uri)>;
    void set_launcher(Launcher launcher) { launcher_ = std::move(launcher); }
    Result<void> launch(const std::string& uri) { return launcher_(uri); }

private:
    Context ctx_;
    Assets assets_;
    CommandHandler handler_;
    qv::app::Runtime* runtime_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
    std::unique_ptr<qv::app::AppState> state_;
    EventHub events_;
    Window* window_ = nullptr;
    std::string ipc_origin_;
    std::filesystem::path data_dir_;
    std::function<void()> quit_;
    bool restart_ = false;
    Launcher launcher_;
};

// The shell's answer to a plugin command it does not carry.
std::string unsupported_message(std::string_view name);

}  // namespace qv::shell
