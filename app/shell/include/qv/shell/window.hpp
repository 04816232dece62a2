#pragma once
// The program's window on GTK 3 with a WebKitGTK web view: the asset scheme
// qv://, the IPC scheme ipc://, the injected bridge, events to the page,
// navigation lock-down, persistent website data and downloads.
#include <functional>
#include <memory>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

#include "qv/error.hpp"
#include "qv/shell/app.hpp"

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace qv::shell {

struct MonitorInfo {
    std::string name;
    int x = 0, y = 0;                      // physical pixels
    unsigned width = 0, height = 0;        // physical pixels
    double scale = 1.0;
    int work_x = 0, work_y = 0;
    unsigned work_width = 0, work_height = 0;
};

class Window {
public:
    // Builds the window from its configuration, realized but not shown yet.
    static std::unique_ptr<Window> create(App& app, const WindowConfig& config);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const std::string& label() const { return config_.label; }
    GtkWindow* gtk() const { return window_; }
    WebKitWebView* view() const { return view_; }

    // The web view with its schemes and bridge, its process started on an
    // empty page; needs the application-data folder (website data).
    void prepare();
    // Loads the configured page (preparing first if need be) and shows the window.
    void open();

    std::optional<MonitorInfo> current_monitor() const;
    // Logical pixels.
    void set_size(double width, double height);
    void center();
    void focus();

    // The window and webview plugins' queries.
    Result<Json> query(std::string_view command, const Json& args) const;

    // Runs fn once the page has finished loading (at once when it already has).
    void when_loaded(std::function<void()> fn);

private:
    Window(App& app, WindowConfig config);
    static void on_asset(void* request, void* self);
    static void on_ipc(void* request, void* self);

    App& app_;
    WindowConfig config_;
    GtkWindow* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    bool loaded_ = false;
    std::vector<std::function<void()>> on_loaded_;
    std::vector<std::int64_t> crashes_;  // when the page process ended, monotonic microseconds
};

// Window mode: GTK, the plugins' setup, the window "main", the setup hook,
// then the event loop until the window closes. Answers whether a restart was
// asked for; an error when there is no display or setup fails.
using SetupHook = std::function<Result<void>(App&)>;
Result<bool> run_window(App& app, const SetupHook& setup,
                        const std::function<void(Window&)>& on_open = nullptr);

// The window's own query plugins.
std::unique_ptr<Plugin> make_window_plugin();   // "window" and its queries
std::unique_ptr<Plugin> make_webview_plugin();  // "webview" and its queries

}  // namespace qv::shell
