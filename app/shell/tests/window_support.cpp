/*
 * Runs JavaScript bodies one after another in a WebKitGTK window, gathers their outcomes as JSON,
 * and can save a picture of the view. The load callback starts the first body, each completion
 * stores an outcome and starts the next, and after the last one the main loop is told to exit. The
 * callbacks share one record on the stack of the function that runs the loop.
 */
#include "window_support.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <iostream>

namespace qv::shell::testing {
namespace {

// The pointers are borrowed and must stay valid while scripts run. Results are in the order of the
// bodies, and next is the index of the body to start.
struct Run {
    App* app;
    Window* window = nullptr;
    const std::vector<std::string>* bodies;
    const std::function<void(Window&)>* before_close;
    std::vector<Json> results;
    std::size_t next = 0;
};

void step(Run* run);

void on_result(GObject* view, GAsyncResult* res, gpointer data) {
    auto* run = static_cast<Run*>(data);
    GError* err = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), res, &err);
    // Errors thrown by a body are caught in the script itself, so this handles failures outside
    // that, such as a syntax error.
    if (!value) {
        run->results.push_back(Json{{"error", std::string("script failed: ") + (err ? err->message : "?")}});
        g_clear_error(&err);
    } else {
        gchar* text = jsc_value_to_string(value);
        // Exceptions are turned off, so text that is not JSON gives a discarded value instead of a
        // throw through C code.
        run->results.push_back(Json::parse(text ? text : "null", nullptr, false));
        g_free(text);
        g_object_unref(value);
    }
    step(run);
}

void step(Run* run) {
    if (run->next >= run->bodies->size()) {
        if (*run->before_close) (*run->before_close)(*run->window);
        run->app->exit_loop(false);
        return;
    }
    const std::string& body = (*run->bodies)[run->next++];
    // A body of "return 2" yields {"ok":2}, no return yields {"ok":null}, and throw 'x' yields
    // {"error":"x"}. The line breaks keep a closing line comment in the body from swallowing the
    // wrapper.
    std::string wrapped =
        "try { const value = await (async () => {\n" + body +
        "\n})(); return JSON.stringify({ok: value === undefined ? null : value}); } catch (e) { return "
        "JSON.stringify({error: typeof e === 'string' ? e : String(e && e.message || e)}); }";
    webkit_web_view_call_async_javascript_function(run->window->view(), wrapped.c_str(), -1, nullptr, nullptr,
                                                   nullptr, nullptr, on_result, run);
}

}  // namespace

std::vector<Json> run_in_page(App& app, const std::vector<std::string>& bodies,
                              const std::function<void(Window&)>& on_open, const SetupHook& setup,
                              const std::function<void(Window&)>& before_close) {
    Run run{&app, nullptr, &bodies, &before_close, {}, 0};
    guint timeout = 0;
    auto result = run_window(app, setup ? setup : SetupHook([](App&) -> Result<void> { return {}; }),
                             [&](Window& w) {
                                 run.window = &w;
                                 if (on_open) on_open(w);
                                 // A script that never settles ends the loop after 60 seconds,
                                 // leaving fewer results than bodies.
                                 timeout = g_timeout_add_seconds(60, [](gpointer a) -> gboolean {
                                     std::cerr << "window test: timed out" << std::endl;
                                     static_cast<App*>(a)->exit_loop(false);
                                     return G_SOURCE_REMOVE;
                                 }, &app);
                                 w.when_loaded([&run] { step(&run); });
                             });
    if (timeout) g_source_remove(timeout);
    if (!result) std::cerr << "window test: " << result.error().describe() << std::endl;
    return run.results;
}

// Turns the main loop until the callback sets done, because the callback writes to a local record.
bool save_snapshot(Window& window, const std::string& png_path) {
    struct Shot {
        std::string path;
        bool ok = false;
        bool done = false;
    } shot{png_path};
    webkit_web_view_get_snapshot(
        window.view(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* view, GAsyncResult* res, gpointer data) {
            auto* s = static_cast<Shot*>(data);
            cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), res, nullptr);
            if (surface) {
                s->ok = cairo_surface_write_to_png(surface, s->path.c_str()) == CAIRO_STATUS_SUCCESS;
                cairo_surface_destroy(surface);
            }
            s->done = true;
        },
        &shot);
    while (!shot.done) g_main_context_iteration(nullptr, TRUE);
    return shot.ok;
}

}  // namespace qv::shell::testing
