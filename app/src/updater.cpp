#include "qv/app/updater.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "qv/app/api.hpp"
#include "qv/app/minisign.hpp"
#include "qv/file.hpp"
#include "qv/process.hpp"

namespace fs = std::filesystem;

namespace qv::app {
namespace {

struct Version {
    std::vector<unsigned long> numbers;
    std::string pre;  // empty for a release
};

std::optional<Version> parse_version(std::string_view text) {
    if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) text.remove_prefix(1);
    if (auto plus = text.find('+'); plus != std::string_view::npos) text = text.substr(0, plus);
    Version v;
    if (auto dash = text.find('-'); dash != std::string_view::npos) {
        v.pre = std::string(text.substr(dash + 1));
        text = text.substr(0, dash);
        if (v.pre.empty()) return std::nullopt;
    }
    while (true) {
        auto dot = text.find('.');
        std::string_view part = text.substr(0, dot);
        if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string_view::npos) {
            return std::nullopt;
        }
        v.numbers.push_back(std::stoul(std::string(part)));
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    if (v.numbers.size() != 3) return std::nullopt;
    return v;
}

std::string os_message() { return std::strerror(errno); }

struct Pending {
    std::string version;
    std::string url;
    std::string signature;
};

class UpdaterPlugin : public shell::Plugin {
public:
    UpdaterPlugin(UpdaterSettings settings, MinisignKey key) : settings_(std::move(settings)), key_(key) {}
    ~UpdaterPlugin() override {
        for (auto& t : workers_) t.join();
    }

    std::string name() const override { return "updater"; }

    bool call(shell::App& app, const shell::PluginCall& call, ReplyFn reply) override {
        if (call.command == "check") {
            spawn([this, reply] { reply(reply_of(check())); });
        } else if (call.command == "download_and_install") {
            spawn([this, &app, reply] { reply(reply_of(download_and_install(app))); });
        } else {
            return false;
        }
        return true;
    }

private:
    void spawn(std::function<void()> job) {
        std::lock_guard lock(mutex_);
        workers_.emplace_back(std::move(job));
    }

    Result<Json> check() {
        auto body = http_get(settings_.endpoint, 60);
        if (!body) return std::unexpected(body.error());
        const Json manifest = Json::parse(body->begin(), body->end(), nullptr, false);
        if (!manifest.is_object() || !manifest.contains("version") || !manifest["version"].is_string()) {
            return fail("the release manifest has no version");
        }
        const std::string version = manifest["version"].get<std::string>();
        if (!parse_version(version)) return fail("the release manifest's version " + version + " is not a version");
        if (!version_newer(version, settings_.current_version)) return Json(nullptr);
        const Json* build = nullptr;
        if (auto p = manifest.find("platforms"); p != manifest.end() && p->is_object()) {
            if (auto b = p->find(settings_.target); b != p->end() && b->is_object()) build = &*b;
        }
        if (!build || !build->contains("url") || !(*build)["url"].is_string() || !build->contains("signature") ||
            !(*build)["signature"].is_string()) {
            return fail("the release manifest has no signed build for " + settings_.target);
        }
        std::string notes;
        if (auto n = manifest.find("notes"); n != manifest.end() && n->is_string()) notes = n->get<std::string>();
        {
            std::lock_guard lock(mutex_);
            pending_ = Pending{version, (*build)["url"].get<std::string>(), (*build)["signature"].get<std::string>()};
        }
        return Json{{"version", version}, {"body", notes}};
    }

    Result<Json> download_and_install(shell::App& app) {
        std::optional<Pending> pending;
        {
            std::lock_guard lock(mutex_);
            pending = pending_;
        }
        if (!pending) return fail("no update to install: check for one first");
        DownloadEvents events;
        events.started = [&app](std::optional<std::uint64_t> length) {
            Json data = Json::object();
            if (length) data["contentLength"] = *length;
            app.emit("updater:progress", Json{{"event", "Started"}, {"data", data}});
        };
        events.chunk = [&app](std::size_t n) {
            app.emit("updater:progress", Json{{"event", "Progress"}, {"data", {{"chunkLength", n}}}});
        };
        auto archive = http_download(pending->url, events);
        if (!archive) return std::unexpected(archive.error());
        // Nothing is installed unless the build's key signed exactly these bytes.
        if (auto ok = minisign_verify(key_, *archive, pending->signature); !ok) return std::unexpected(ok.error());
        app.emit("updater:progress", Json{{"event", "Finished"}, {"data", Json::object()}});
        if (auto ok = install_release(*archive, settings_.install_dir); !ok) return std::unexpected(ok.error());
        return Json(nullptr);
    }

    static CommandReply reply_of(Result<Json> r) {
        return r ? CommandReply::success(std::move(*r)) : CommandReply::error(r.error().describe());
    }

    UpdaterSettings settings_;
    MinisignKey key_;
    std::mutex mutex_;
    std::optional<Pending> pending_;
    std::vector<std::thread> workers_;
};

// A build without an update feed (no key, or a plugin that could not be
// made): a check is an ordinary answer the page understands and stops on,
// not an unknown command.
class NoUpdatesPlugin : public shell::Plugin {
public:
    std::string name() const override { return "updater"; }
    bool call(shell::App&, const shell::PluginCall& call, ReplyFn reply) override {
        if (call.command == "check") {
            reply(CommandReply::success(Json{{"configured", false}, {"message", kNoUpdatesConfigured}}));
        } else if (call.command == "download_and_install") {
            reply(CommandReply::error(kNoUpdatesConfigured));
        } else {
            return false;
        }
        return true;
    }
};

}  // namespace

std::unique_ptr<shell::Plugin> make_no_updates_plugin() { return std::make_unique<NoUpdatesPlugin>(); }

bool version_newer(std::string_view candidate, std::string_view current) {
    auto a = parse_version(candidate);
    auto b = parse_version(current);
    if (!a || !b) return false;
    if (a->numbers != b->numbers) return a->numbers > b->numbers;
    if (a->pre.empty() != b->pre.empty()) return a->pre.empty();
    return a->pre > b->pre;
}

Result<void> install_release(ByteView archive, const fs::path& install_dir) {
    const fs::path target = install_dir.lexically_normal();
    const fs::path parent = target.parent_path();
    std::string pattern = (parent / (target.filename().string() + ".update-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return fail("cannot prepare the update: " + os_message());
    const fs::path staged = pattern;
    auto cleanup = [&](const fs::path& p) {
        std::error_code ec;
        fs::remove_all(p, ec);
    };
    const fs::path tarball = staged / ".release.tar.gz";
    if (auto w = write_file_atomic(tarball, archive); !w) {
        cleanup(staged);
        return fail("cannot prepare the update: " + w.error().message);
    }
    auto pid = spawn_child({"/bin/tar", "--extract", "--gzip", "--no-same-owner", "--no-same-permissions", "--file",
                            tarball.string(), "--directory", staged.string()});
    if (!pid) {
        cleanup(staged);
        return fail(std::string("cannot unpack the update: ") + std::strerror(pid.error()));
    }
    const int status = wait_child(*pid);
    std::error_code ec;
    fs::remove(tarball, ec);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        cleanup(staged);
        return fail("cannot unpack the update: the release archive is damaged");
    }
    if (!fs::is_regular_file(fs::symlink_status(staged / "quorvel"))) {
        cleanup(staged);
        return fail("the release does not hold the program");
    }
    ::chmod(staged.c_str(), 0755);
    // One step: the new folder takes the old one's name.
    if (::syscall(SYS_renameat2, AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
        auto why = os_message();
        cleanup(staged);
        return fail("cannot install the update: " + why);
    }
    cleanup(staged);  // now the old version
    return {};
}

Result<std::unique_ptr<shell::Plugin>> make_updater_plugin(UpdaterSettings settings) {
    if (settings.endpoint.empty()) return fail("the build has no update address");
    auto key = parse_minisign_key(settings.pubkey);
    if (!key) return std::unexpected(key.error());
    return std::unique_ptr<shell::Plugin>(new UpdaterPlugin(std::move(settings), *key));
}

Result<std::unique_ptr<shell::Plugin>> make_updater(shell::App& app) {
    const Json& plugins = app.config().plugins;
    auto found = plugins.is_object() ? plugins.find("updater") : plugins.end();
    if (found == plugins.end() || !found->is_object()) return fail("the configuration has no updater section");
    const Json& section = *found;
    UpdaterSettings settings;
    if (auto e = section.find("endpoints"); e != section.end() && e->is_array() && !e->empty() && (*e)[0].is_string()) {
        settings.endpoint = (*e)[0].get<std::string>();
    }
    if (auto k = section.find("pubkey"); k != section.end() && k->is_string()) settings.pubkey = k->get<std::string>();
    settings.current_version = app.config().version;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fail("cannot find the program's folder: " + ec.message());
    settings.install_dir = exe.parent_path();
    return make_updater_plugin(std::move(settings));
}

}  // namespace qv::app
