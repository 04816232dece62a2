#pragma once
// The shell's plugins. Arguments are the body's named arguments:
//   app:       version, name, identifier, shell_version, bundle_type, supports_multiple_windows
//   event:     listen {event, handler}, unlisten {event, eventId}, emit {event, payload},
//              emit_to {target, event, payload}
//   dialog:    open {options: {title, multiple, directory, defaultPath, filters: [{name, extensions}]}}
//                -> path, [paths] (multiple) or null when cancelled
//              save {options: {title, defaultPath, filters}} -> path or null
//              message {message, title, kind: "info"|"warning"|"error"} -> true
//   opener:    open_url {url}, open_path {path}, reveal_item_in_dir {paths} or {path}
//   process:   restart
//   deep-link: get_current -> [address] or null
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "qv/shell/app.hpp"

namespace qv::shell {

std::unique_ptr<Plugin> make_app_plugin();
std::unique_ptr<Plugin> make_event_plugin();
std::unique_ptr<Plugin> make_opener_plugin();
std::unique_ptr<Plugin> make_process_plugin();

class DialogBackend {
public:
    virtual ~DialogBackend() = default;
    virtual void open(App& app, const Json& options, qv::app::ReplyFn reply) = 0;
    virtual void save(App& app, const Json& options, qv::app::ReplyFn reply) = 0;
    virtual void message(App& app, const Json& args, qv::app::ReplyFn reply) = 0;
};

// GTK file choosers and message dialogs over the window.
std::unique_ptr<DialogBackend> make_gtk_dialogs();

// Without a window: each dialog takes the next queued answer, or answers as
// cancelled (null).
class ScriptedDialogs : public DialogBackend {
public:
    void push(Json answer);
    void open(App&, const Json&, qv::app::ReplyFn reply) override { reply(next()); }
    void save(App&, const Json&, qv::app::ReplyFn reply) override { reply(next()); }
    void message(App&, const Json&, qv::app::ReplyFn reply) override { reply(next()); }

private:
    qv::app::CommandReply next();
    std::mutex mutex_;
    std::deque<Json> answers_;
};

std::unique_ptr<Plugin> make_dialog_plugin(std::shared_ptr<DialogBackend> backend);

// Keeps the current deep link and reads its schemes from the configuration.
class DeepLinkPlugin : public Plugin {
public:
    static constexpr const char* kNewUrlEvent = "deep-link://new-url";

    std::string name() const override { return "deep-link"; }
    Result<void> setup(App& app) override;
    bool call(App& app, const PluginCall& call, qv::app::ReplyFn reply) override;

    // Command-line handling: exactly the program path and one absolute address
    // of a configured scheme makes it the current link and emits kNewUrlEvent
    // with a one-element list; anything else does nothing.
    void handle_cli(App& app, const std::vector<std::string>& args);

    const std::vector<std::string>& schemes() const { return schemes_; }
    std::optional<std::vector<std::string>> current() const { return current_; }

private:
    std::vector<std::string> schemes_;
    std::optional<std::vector<std::string>> current_;
};

}  // namespace qv::shell
