#include "qv/shell/window.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "qv/shell/bridge.hpp"
#include "qv/shell/navigation.hpp"

namespace fs = std::filesystem;

namespace qv::shell {
namespace {

constexpr const char* kAssetOrigin = "qv://localhost";

void finish(WebKitURISchemeRequest* request, int status, const std::string& mime, const Headers& headers, Bytes body,
            bool cors) {
    auto* owned = new Bytes(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                               [](gpointer p) { delete static_cast<Bytes*>(p); }, owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, mime.c_str());
    SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [k, v] : headers) soup_message_headers_append(h, k.c_str(), v.c_str());
    if (cors) soup_message_headers_replace(h, "Access-Control-Allow-Origin", kAssetOrigin);
    webkit_uri_scheme_response_set_http_headers(response, h);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

std::string uri_path(const char* uri) {
    // "scheme://host/path?query#fragment" -> "/path?query#fragment"
    std::string_view u = uri ? uri : "";
    auto scheme = u.find("://");
    if (scheme == std::string_view::npos) return "/";
    auto slash = u.find('/', scheme + 3);
    return slash == std::string_view::npos ? std::string("/") : std::string(u.substr(slash));
}

Json monitor_json(const MonitorInfo& m) {
    return {{"name", m.name},
            {"position", {{"x", m.x}, {"y", m.y}}},
            {"size", {{"width", m.width}, {"height", m.height}}},
            {"scaleFactor", m.scale},
            {"workArea",
             {{"position", {{"x", m.work_x}, {"y", m.work_y}}},
              {"size", {{"width", m.work_width}, {"height", m.work_height}}}}}};
}

MonitorInfo monitor_info(GdkMonitor* monitor) {
    MonitorInfo m;
    const int scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle geo{}, work{};
    gdk_monitor_get_geometry(monitor, &geo);
    gdk_monitor_get_workarea(monitor, &work);
    const char* model = gdk_monitor_get_model(monitor);
    m.name = model ? model : "";
    m.scale = scale;
    m.x = geo.x * scale;
    m.y = geo.y * scale;
    m.width = static_cast<unsigned>(geo.width * scale);
    m.height = static_cast<unsigned>(geo.height * scale);
    m.work_x = work.x * scale;
    m.work_y = work.y * scale;
    m.work_width = static_cast<unsigned>(work.width * scale);
    m.work_height = static_cast<unsigned>(work.height * scale);
    return m;
}

fs::path downloads_dir() {
    if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return dir;
    return fs::path(g_get_home_dir()) / "Downloads";
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
    fs::path dir = downloads_dir();
    std::error_code ec;
    fs::create_directories(dir, ec);
    auto path = download_destination(dir, suggested ? suggested : "");
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, path.c_str());
    return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (navigation_allowed(uri ? uri : "")) return FALSE;
        // The page's own blobs and data addresses (a link with "download"):
        // saved, never shown.
        const std::string_view target = uri ? uri : "";
        if (target.starts_with("blob:qv://localhost/") || target.starts_with("data:")) {
            webkit_policy_decision_download(decision);
            return TRUE;
        }
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;  // responses: shown, or downloaded when the view cannot show them
}

gboolean on_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    // Screen capture (feedback screenshots) and the clipboard; everything else is refused.
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) &&
        webkit_user_media_permission_is_for_display_device(WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request))) {
        webkit_permission_request_allow(request);
        return TRUE;
    }
    if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
        webkit_permission_request_allow(request);
        return TRUE;
    }
    webkit_permission_request_deny(request);
    return TRUE;
}

// The interface's own icon; without an image loader for it the window keeps
// the desktop's default.
void set_icon(GtkWindow* window, const Assets& assets) {
    const AssetEntry* entry = assets.find("/icon.svg");
    if (!entry) return;
    auto bytes = assets.bytes(*entry);
    if (!bytes) return;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    gdk_pixbuf_loader_set_size(loader, 128, 128);
    if (gdk_pixbuf_loader_write(loader, bytes->data(), bytes->size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
        if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_icon(window, icon);
    } else {
        gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
}

}  // namespace

Window::Window(App& app, WindowConfig config) : app_(app), config_(std::move(config)) {}

std::unique_ptr<Window> Window::create(App& app, const WindowConfig& config) {
    std::unique_ptr<Window> w(new Window(app, config));
    GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    w->window_ = GTK_WINDOW(win);
    g_object_ref_sink(win);
    gtk_window_set_title(w->window_, config.title.c_str());
    gtk_window_set_default_size(w->window_, config.width, config.height);
    GdkGeometry hints{};
    hints.min_width = config.min_width;
    hints.min_height = config.min_height;
    gtk_window_set_geometry_hints(w->window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_set_position(w->window_, GTK_WIN_POS_CENTER);
    set_icon(w->window_, app.assets());
    gtk_widget_realize(win);
    return w;
}

Window::~Window() {
    app_.events().detach_page(config_.label);
    if (window_) {
        gtk_widget_destroy(GTK_WIDGET(window_));
        g_object_unref(window_);
    }
}

void Window::on_asset(void* req, void* self) {
    auto* request = static_cast<WebKitURISchemeRequest*>(req);
    auto* w = static_cast<Window*>(self);
    PageOptions page{w->app_.config().csp, {}};
    auto answer = w->app_.assets().answer(uri_path(webkit_uri_scheme_request_get_uri(request)), page);
    finish(request, answer.status, answer.mime, answer.headers, std::move(answer.body), false);
}

void Window::on_ipc(void* req, void* self) {
    auto* request = static_cast<WebKitURISchemeRequest*>(req);
    auto* w = static_cast<Window*>(self);
    IpcRequest in;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    in.method = method ? method : "GET";
    std::string path = webkit_uri_scheme_request_get_path(request) ? webkit_uri_scheme_request_get_path(request) : "/";
    in.command = request_path(path).substr(1);
    in.window = w->config_.label;
    in.sink = w->config_.label;
    if (SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(request)) {
        SoupMessageHeadersIter it;
        soup_message_headers_iter_init(&it, h);
        const char* name = nullptr;
        const char* value = nullptr;
        while (soup_message_headers_iter_next(&it, &name, &value)) {
            std::string n = name;
            std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            in.headers.emplace_back(std::move(n), value ? value : "");
        }
    }
    if (GInputStream* body = webkit_uri_scheme_request_get_http_body(request)) {
        std::vector<unsigned char> chunk(1 << 16);
        for (;;) {
            gssize n = g_input_stream_read(body, chunk.data(), chunk.size(), nullptr, nullptr);
            if (n <= 0) break;
            if (in.body.size() + static_cast<std::size_t>(n) > kMaxIpcBody) {
                in.body_too_large = true;
                in.body.clear();
                break;
            }
            in.body.insert(in.body.end(), chunk.begin(), chunk.begin() + n);
        }
        g_input_stream_close(body, nullptr, nullptr);
        g_object_unref(body);
    }
    g_object_ref(request);
    w->app_.handle_ipc(std::move(in), [request](IpcResponse r) {
        finish(request, r.status, r.mime, {{"Content-Type", content_type_header(r.mime)}}, std::move(r.body), true);
        g_object_unref(request);
    });
}

void Window::prepare() {
    if (view_) return;
    const fs::path web_dir = app_.app_data_dir() / "webview";
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", web_dir.c_str(), "base-cache-directory", (web_dir / "cache").c_str(), nullptr);
    WebKitWebContext* ctx = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    webkit_web_context_set_cache_model(ctx, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_register_uri_scheme(
        ctx, "qv", [](WebKitURISchemeRequest* r, gpointer self) { on_asset(r, self); }, this, nullptr);
    webkit_web_context_register_uri_scheme(
        ctx, "ipc", [](WebKitURISchemeRequest* r, gpointer self) { on_ipc(r, self); }, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(ctx);
    for (const char* scheme : {"qv", "ipc"}) {
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    }
    g_signal_connect(ctx, "download-started", G_CALLBACK(on_download_started), nullptr);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    std::string bridge = window_bridge_script();
    WebKitUserScript* script = webkit_user_script_new(bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    g_signal_connect(content, "script-message-received::qvReady",
                     G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
                         auto* w = static_cast<Window*>(self);
                         gchar* doc = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
                         w->app_.events().page_ready(w->config_.label, doc ? doc : "");
                         g_free(doc);
                     }),
                     this);
    webkit_user_content_manager_register_script_message_handler(content, "qvReady");

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    webkit_settings_set_enable_webgl(settings, TRUE);
    // WebGL still works without accelerated compositing, and the whole
    // program needs about 80 MB less.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_webaudio(settings, TRUE);
    webkit_settings_set_enable_media_stream(settings, TRUE);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);

    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", ctx, "user-content-manager", content,
                                         "settings", settings, nullptr));
    g_object_unref(settings);
    g_object_unref(content);
    g_object_unref(ctx);

    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view_, "permission-request", G_CALLBACK(on_permission), nullptr);
    g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                         auto* w = static_cast<Window*>(self);
                         if (event == WEBKIT_LOAD_STARTED) {
                             w->loaded_ = false;
                             w->app_.events().page_reset(w->config_.label);
                         } else if (event == WEBKIT_LOAD_FINISHED &&
                                    std::string_view(webkit_web_view_get_uri(w->view_) ? webkit_web_view_get_uri(w->view_) : "")
                                        .starts_with(kAssetOrigin)) {
                             w->loaded_ = true;
                             auto calls = std::move(w->on_loaded_);
                             w->on_loaded_.clear();
                             for (auto& fn : calls) fn();
                         }
                     }),
                     this);
    // A crashed page process takes the interface with it: load it again.
    // (Not more than three times a minute, so that a page that always
    // crashes does not keep the machine busy.)
    g_signal_connect(view_, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self) {
                         auto* w = static_cast<Window*>(self);
                         const gint64 now = g_get_monotonic_time();
                         std::erase_if(w->crashes_, [now](gint64 t) { return now - t > 60 * G_USEC_PER_SEC; });
                         w->crashes_.push_back(now);
                         if (w->crashes_.size() > 3) {
                             std::cerr << "quorvel: the page process keeps ending; not reloading again" << std::endl;
                             return;
                         }
                         std::cerr << "quorvel: the page process ended ("
                                   << (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "over its memory limit"
                                       : reason == WEBKIT_WEB_PROCESS_CRASHED             ? "crashed"
                                                                                          : "stopped")
                                   << "); reloading the interface" << std::endl;
                         webkit_web_view_reload(view);
                     }),
                     this);

    app_.events().attach_page(config_.label, config_.label, [this](std::string_view event, const Json& payload,
                                                    const std::vector<std::int64_t>& handlers) {
        auto js = EventHub::delivery_script(event, payload, handlers);
        webkit_web_view_evaluate_javascript(view_, js.c_str(), static_cast<gssize>(js.size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    });

    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    // Starts the page's process while the rest of start-up goes on.
    webkit_web_view_load_uri(view_, "about:blank");
}

void Window::open() {
    prepare();
    std::string url = std::string(kAssetOrigin) + "/" + config_.url;
    webkit_web_view_load_uri(view_, url.c_str());
    gtk_widget_show_all(GTK_WIDGET(window_));
}

void Window::when_loaded(std::function<void()> fn) {
    if (loaded_) {
        fn();
        return;
    }
    on_loaded_.push_back(std::move(fn));
}

std::optional<MonitorInfo> Window::current_monitor() const {
    GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(window_));
    if (!gw) return std::nullopt;
    GdkMonitor* m = gdk_display_get_monitor_at_window(gdk_window_get_display(gw), gw);
    if (!m) return std::nullopt;
    return monitor_info(m);
}

void Window::set_size(double width, double height) {
    gtk_window_resize(window_, static_cast<int>(width), static_cast<int>(height));
}

void Window::center() {
    auto m = current_monitor();
    if (!m) return;
    int w = 0, h = 0;
    gtk_window_get_size(window_, &w, &h);
    const double s = m->scale;
    int x = static_cast<int>(m->x / s + (m->width / s - w) / 2);
    int y = static_cast<int>(m->y / s + (m->height / s - h) / 2);
    gtk_window_move(window_, x, y);
}

void Window::focus() { gtk_window_present(window_); }

Result<Json> Window::query(std::string_view command, const Json& args) const {
    GtkWidget* widget = GTK_WIDGET(window_);
    GdkWindow* gw = gtk_widget_get_window(widget);
    const int scale = gtk_widget_get_scale_factor(widget);
    const GdkWindowState state = gw ? gdk_window_get_state(gw) : GdkWindowState{};
    auto point = [&](int x, int y) { return Json{{"x", x * scale}, {"y", y * scale}}; };
    auto size = [&](int w, int h) { return Json{{"width", w * scale}, {"height", h * scale}}; };
    auto monitors = [&] {
        Json list = Json::array();
        GdkDisplay* d = gtk_widget_get_display(widget);
        for (int i = 0, n = gdk_display_get_n_monitors(d); i < n; ++i) {
            list.push_back(monitor_json(monitor_info(gdk_display_get_monitor(d, i))));
        }
        return list;
    };
    if (command == "title") return Json(gtk_window_get_title(window_) ? gtk_window_get_title(window_) : "");
    if (command == "scale_factor") return Json(static_cast<double>(scale));
    if (command == "inner_size" || command == "webview_size") {
        GtkAllocation a{};
        gtk_widget_get_allocation(view_ ? GTK_WIDGET(view_) : widget, &a);
        return size(a.width, a.height);
    }
    if (command == "outer_size" || command == "outer_position") {
        GdkRectangle r{};
        if (gw) gdk_window_get_frame_extents(gw, &r);
        return command == "outer_size" ? size(r.width, r.height) : point(r.x, r.y);
    }
    if (command == "inner_position") {
        int x = 0, y = 0;
        if (gw) gdk_window_get_origin(gw, &x, &y);
        return point(x, y);
    }
    if (command == "webview_position") {
        int x = 0, y = 0;
        if (view_) gtk_widget_translate_coordinates(GTK_WIDGET(view_), widget, 0, 0, &x, &y);
        return point(x, y);
    }
    if (command == "is_fullscreen") return Json((state & GDK_WINDOW_STATE_FULLSCREEN) != 0);
    if (command == "is_maximized") return Json(gtk_window_is_maximized(window_) != FALSE);
    if (command == "is_minimized") return Json((state & GDK_WINDOW_STATE_ICONIFIED) != 0);
    if (command == "is_always_on_top") return Json((state & GDK_WINDOW_STATE_ABOVE) != 0);
    if (command == "is_focused") return Json(gtk_window_is_active(window_) != FALSE);
    if (command == "is_decorated") return Json(gtk_window_get_decorated(window_) != FALSE);
    if (command == "is_resizable" || command == "is_maximizable") return Json(gtk_window_get_resizable(window_) != FALSE);
    if (command == "is_minimizable") return Json(true);
    if (command == "is_closable") return Json(gtk_window_get_deletable(window_) != FALSE);
    if (command == "is_visible") return Json(gtk_widget_get_visible(widget) != FALSE);
    if (command == "is_enabled") return Json(gtk_widget_get_sensitive(widget) != FALSE);
    if (command == "current_monitor") {
        auto m = current_monitor();
        return m ? monitor_json(*m) : Json();
    }
    if (command == "primary_monitor") {
        GdkMonitor* m = gdk_display_get_primary_monitor(gtk_widget_get_display(widget));
        if (!m) m = gdk_display_get_monitor(gtk_widget_get_display(widget), 0);
        return m ? monitor_json(monitor_info(m)) : Json();
    }
    if (command == "available_monitors") return monitors();
    if (command == "monitor_from_point") {
        const auto x = args.value("x", 0.0), y = args.value("y", 0.0);
        for (const auto& m : monitors()) {
            const double mx = m["position"]["x"], my = m["position"]["y"];
            const double mw = m["size"]["width"], mh = m["size"]["height"];
            if (x >= mx && x < mx + mw && y >= my && y < my + mh) return m;
        }
        return Json();
    }
    if (command == "cursor_position") {
        GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        int x = 0, y = 0;
        if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
        return point(x, y);
    }
    if (command == "theme") {
        gboolean dark = FALSE;
        gchar* name = nullptr;
        g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &name,
                     nullptr);
        bool is_dark = dark || (name && std::string_view(name).ends_with("-dark"));
        g_free(name);
        return Json(is_dark ? "dark" : "light");
    }
    if (command == "get_all_windows") return Json::array({config_.label});
    if (command == "get_all_webviews") return Json::array({{{"label", config_.label}, {"windowLabel", config_.label}}});
    return fail(unsupported_message(command));
}

namespace {

class WindowQueries : public Plugin {
public:
    explicit WindowQueries(std::string name) : name_(std::move(name)) {}
    std::string name() const override { return name_; }
    bool call(App& app, const PluginCall& call, qv::app::ReplyFn reply) override {
        std::string label = call.args.contains("label") && call.args["label"].is_string()
                                ? call.args["label"].get<std::string>()
                                : call.window;
        Window* w = app.window(label);
        if (!w) {
            reply(qv::app::CommandReply::error("window not found: " + label));
            return true;
        }
        auto r = w->query(call.command, call.args);
        if (!r) return false;
        reply(qv::app::CommandReply::success(std::move(*r)));
        return true;
    }

private:
    std::string name_;
};

}  // namespace

std::unique_ptr<Plugin> make_window_plugin() { return std::make_unique<WindowQueries>("window"); }
std::unique_ptr<Plugin> make_webview_plugin() { return std::make_unique<WindowQueries>("webview"); }

Result<bool> run_window(App& app, const SetupHook& setup, const std::function<void(Window&)>& on_open) {
    if (!gtk_init_check(nullptr, nullptr)) {
        return fail("cannot open display", "Quorvel needs a graphical session (DISPLAY or WAYLAND_DISPLAY)");
    }
    app.add_plugin(make_window_plugin());
    app.add_plugin(make_webview_plugin());
    if (auto r = app.setup_plugins(); !r) return std::unexpected(r.error());
    const WindowConfig* config = app.config().window("main");
    if (!config) return fail("the configuration has no window \"main\"");
    auto window = Window::create(app, *config);
    app.set_window(window.get());
    app.set_ipc_origin(kAssetOrigin);
    // With the data folder known already, the web view starts now, beside
    // the setup hook; the page itself loads only after the hook.
    if (!app.app_data_dir().empty()) window->prepare();
    if (setup) {
        if (auto r = setup(app); !r) {
            app.set_window(nullptr);
            return std::unexpected(r.error());
        }
    }
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    app.set_quit([loop] { g_main_loop_quit(loop); });
    g_signal_connect(window->gtk(), "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer l) -> gboolean {
                         g_main_loop_quit(static_cast<GMainLoop*>(l));
                         return TRUE;
                     }),
                     loop);
    // Closing from the terminal or the session ends the loop cleanly, so the
    // page's website data is written out.
    std::vector<guint> signals;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        signals.push_back(g_unix_signal_add(sig, [](gpointer l) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(l));
            return G_SOURCE_CONTINUE;
        }, loop));
    }
    window->open();
    if (on_open) on_open(*window);
    g_main_loop_run(loop);
    for (guint id : signals) g_source_remove(id);
    app.set_quit(nullptr);
    g_main_loop_unref(loop);
    app.set_window(nullptr);
    window.reset();
    // Let the web view's last callbacks run before the application goes.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    return app.restart_requested();
}

}  // namespace qv::shell
