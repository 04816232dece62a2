/*
 * Shows GTK file choosers and message boxes and sends the user's choice back through a reply
 * function. The calls return as soon as the dialog is on screen; the answer comes later from the
 * "response" signal. Until then a heap object carries the reply, and the signal handler takes it
 * over, answers and releases the dialog. Cancelling a file chooser is a success with a null value,
 * not an error.
 */
#include <gtk/gtk.h>

#include <filesystem>

#include "qv/shell/plugins.hpp"
#include "qv/shell/window.hpp"

namespace fs = std::filesystem;
using qv::app::CommandReply;
using qv::app::ReplyFn;

namespace qv::shell {
namespace {

// Without a main window the dialog is shown with no parent.
GtkWindow* parent_of(App& app) {
    Window* w = app.window("main");
    return w ? w->gtk() : nullptr;
}

// Missing or malformed options are skipped, not reported, so a bad filter leaves the chooser
// usable.
void add_filters(GtkFileChooser* chooser, const Json& options) {
    auto it = options.find("filters");
    if (it == options.end() || !it->is_array()) return;
    for (const auto& f : *it) {
        if (!f.is_object()) continue;
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, f.value("name", std::string()).c_str());
        // Stays false when no usable extension was found. Such a filter would match nothing and
        // hide the files, so it is dropped.
        bool any = false;
        if (auto ext = f.find("extensions"); ext != f.end() && ext->is_array()) {
            for (const auto& e : *ext) {
                if (!e.is_string()) continue;
                std::string pattern = "*." + e.get<std::string>();
                // "*.*" would leave out names without a dot, such as "Makefile".
                if (e.get<std::string>() == "*") pattern = "*";
                // GTK patterns are case-sensitive: match "PDF" as well as "pdf".
                gchar* upper = g_ascii_strup(pattern.c_str(), -1);
                gchar* lower = g_ascii_strdown(pattern.c_str(), -1);
                // Two patterns cover "*.pdf" and "*.PDF"; a mixed form such as "Pdf" matches
                // neither.
                gtk_file_filter_add_pattern(filter, lower);
                gtk_file_filter_add_pattern(filter, upper);
                g_free(upper);
                g_free(lower);
                any = true;
            }
        }
        // The chooser takes over the new filter's floating reference. An unused filter has no
        // owner, so the reference is claimed and dropped to free it.
        if (any) gtk_file_chooser_add_filter(chooser, filter);
        else g_object_unref(g_object_ref_sink(filter));
    }
}

// What the response handler needs once the call that opened the dialog has returned.
struct Pending {
    ReplyFn reply;
    bool multiple = false;
};

void run_chooser(App& app, GtkFileChooserAction action, const Json& options, ReplyFn reply) {
    const std::string title = options.value("title", std::string());
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title.empty() ? nullptr : title.c_str(), parent_of(app),
                                                               action, nullptr, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    // Folder and save dialogs ignore the option and give a single path.
    const bool multiple = action == GTK_FILE_CHOOSER_ACTION_OPEN && options.value("multiple", false);
    gtk_file_chooser_set_select_multiple(chooser, multiple);
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    add_filters(chooser, options);
    if (auto d = options.find("defaultPath"); d != options.end() && d->is_string() && !d->get<std::string>().empty()) {
        fs::path p = d->get<std::string>();
        std::error_code ec;
        // An existing directory is opened itself. Otherwise the path is split: saving to
        // "/tmp/report.pdf" opens "/tmp" and suggests "report.pdf". The error code keeps an
        // unreadable path from throwing.
        if (fs::is_directory(p, ec)) {
            gtk_file_chooser_set_current_folder(chooser, p.c_str());
        } else {
            if (p.has_parent_path() && fs::is_directory(p.parent_path(), ec)) {
                gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
            }
            if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
                gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
            } else if (p.is_absolute()) {
                // GTK expects an absolute file name here, so a relative one is not preselected.
                gtk_file_chooser_set_filename(chooser, p.c_str());
            }
        }
    }
    // Ownership passes to the response handler through the signal's raw data pointer.
    auto* pending = new Pending{std::move(reply), multiple};
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog* d, gint response, gpointer data) {
                         // Frees the object when the handler ends, so the handler must run once
                         // per dialog.
                         std::unique_ptr<Pending> p(static_cast<Pending*>(data));
                         Json answer;
                         if (response == GTK_RESPONSE_ACCEPT) {
                             GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(d));
                             Json list = Json::array();
                             for (GSList* f = files; f; f = f->next) {
                                 // The JSON list copies the text, so the names can be freed right
                                 // after the loop.
                                 list.push_back(static_cast<const char*>(f->data));
                             }
                             g_slist_free_full(files, g_free);
                             // With multiple selection the answer is an array even for one file;
                             // otherwise it is a plain string.
                             if (p->multiple) answer = list;
                             else if (!list.empty()) answer = list.front();
                         }
                         p->reply(CommandReply::success(std::move(answer)));
                         // Drops the reference held since creation, which has kept the dialog
                         // alive while it was shown.
                         g_object_unref(d);
                     }),
                     pending);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

class GtkDialogs : public DialogBackend {
public:
    // The "directory" option turns the open dialog into a folder chooser.
    void open(App& app, const Json& options, ReplyFn reply) override {
        run_chooser(app,
                    options.value("directory", false) ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                      : GTK_FILE_CHOOSER_ACTION_OPEN,
                    options, std::move(reply));
    }
    void save(App& app, const Json& options, ReplyFn reply) override {
        run_chooser(app, GTK_FILE_CHOOSER_ACTION_SAVE, options, std::move(reply));
    }
    void message(App& app, const Json& args, ReplyFn reply) override {
        const std::string kind = args.value("kind", std::string("info"));
        // An unknown kind is shown as information.
        GtkMessageType type = kind == "warning" ? GTK_MESSAGE_WARNING
                              : kind == "error" ? GTK_MESSAGE_ERROR
                                                : GTK_MESSAGE_INFO;
        // The message goes through "%s" so that a percent sign in it is not read as a format.
        GtkWidget* dialog = gtk_message_dialog_new(parent_of(app), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                                   type, GTK_BUTTONS_OK, "%s", args.value("message", std::string()).c_str());
        const std::string title = args.value("title", app.config().product_name);
        gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
        auto* pending = new Pending{std::move(reply), false};
        g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint, gpointer data) {
                             std::unique_ptr<Pending> p(static_cast<Pending*>(data));
                             // The response code is not looked at: closing the box counts the same
                             // as pressing OK.
                             p->reply(CommandReply::success(true));
                             // GTK owns a top-level widget, so it is destroyed and not
                             // unreferenced like the native chooser.
                             gtk_widget_destroy(GTK_WIDGET(d));
                         }),
                         pending);
        gtk_widget_show(dialog);
    }
};

}  // namespace

std::unique_ptr<DialogBackend> make_gtk_dialogs() { return std::make_unique<GtkDialogs>(); }

}  // namespace qv::shell
