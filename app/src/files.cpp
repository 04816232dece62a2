#include "qv/app/files.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "qv/app/app_handle.hpp"
#include "qv/app/export.hpp"
#include "qv/app/pack_store.hpp"
#include "qv/file.hpp"
#include "qv/process.hpp"
#include "qv/utf8.hpp"

namespace fs = std::filesystem;

namespace qv::app {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool usable_header_value(std::string_view v) {
    for (unsigned char c : v) {
        if (c != '\t' && (c < 32 || c > 126)) return false;
    }
    return true;
}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// A mkdtemp folder, removed with everything in it when dropped.
class WorkDir {
public:
    static Result<WorkDir> create(std::string_view prefix) {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string pattern = (base / (std::string(prefix) + "XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) return fail(std::strerror(errno));
        return WorkDir(fs::path(pattern));
    }
    WorkDir(WorkDir&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;
    WorkDir& operator=(WorkDir&&) = delete;
    ~WorkDir() {
        if (path_.empty()) return;
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    explicit WorkDir(fs::path p) : path_(std::move(p)) {}
    fs::path path_;
};

}  // namespace

void grant_path(AppState& state, const std::string& path) { state.granted_paths.grant(path); }

bool path_was_granted(const AppState& state, const std::string& path) { return state.granted_paths.granted(path); }

Result<void> check_granted(const AppState& state, const std::string& path) {
    if (path_was_granted(state, path)) return {};
    return fail("refusing to write " + path + ": the path was not chosen in a save dialog");
}

std::string percent_decode_path(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size()) {
            const int hi = hex_value(value[i + 1]);
            const int lo = hex_value(value[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(value[i]);
    }
    return utf8_lossy(out);
}

std::string guide_file_name(std::string_view name) {
    std::string out;
    for (char c : name) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.';
        if (keep) out.push_back(c);
    }
    // "." and ".." would name the folder itself or its parent, not a file.
    return out.empty() || out == "." || out == ".." ? "guide.pdf" : out;
}

bool exported_file_type(std::string_view file_name) {
    constexpr std::string_view kPdf = ".pdf";
    return file_name.size() >= kPdf.size() && iequals(file_name.substr(file_name.size() - kPdf.size()), kPdf);
}

CommandReply save_bytes(AppState& state, const CommandRequest& request) {
    const Bytes* body = std::get_if<Bytes>(&request.body);
    if (body == nullptr) return CommandReply::error("expected raw bytes");
    const std::string* header = nullptr;
    for (const auto& [name, value] : request.headers) {
        if (iequals(name, "x-path")) {
            header = &value;
            break;
        }
    }
    if (header == nullptr || !usable_header_value(*header)) return CommandReply::error("missing x-path header");
    const std::string path = percent_decode_path(*header);
    if (auto granted = check_granted(state, path); !granted) return CommandReply::error(granted.error().message);
    if (auto written = write_user_file(path, *body); !written) return CommandReply::error(written.error().message);
    return CommandReply::success(nullptr);
}

Result<Json> export_path(AppState& state, AppHandle* app, const std::string& name) {
    // Without a desktop (the headless driver) the data folder stands in.
    fs::path base = app ? app->documents_dir() : fs::path();
    if (base.empty()) base = app ? app->app_data_dir() : state.data_dir;
    if (base.empty()) return fail("unknown path: neither the Documents folder nor the application-data folder is known");
    const fs::path folder = base / "Guides";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail(ec.message());
    const std::string file = guide_file_name(name);
    const std::string path = utf8_lossy((folder / file).string());
    // The path is answered as asked, but only a file of a type the program
    // exports there may be written, so the page cannot drop a launcher or a
    // script into the user's Documents.
    if (exported_file_type(file)) grant_path(state, path);
    return Json(path);
}

Result<Json> open_exported_plan(AppState& state, AppHandle* app) {
    auto path = guarded(state.plan_mutex, "last_plan_path", state.last_plan_path,
                        [](std::optional<fs::path>& last) { return last; });
    if (!path) return fail("No master plan exported yet");
    if (app == nullptr) return fail("cannot open " + path->string() + ": no desktop to open it with");
    if (auto opened = app->open_with_default_app(*path); !opened) return fail(opened.error().describe());
    return Json(nullptr);
}

CommandReply encode_aac(const CommandRequest& request, const std::string& converter) {
    const Bytes* body = std::get_if<Bytes>(&request.body);
    if (body == nullptr) return CommandReply::error("expected raw WAV bytes");
    auto work = WorkDir::create("quorvel-aac-");
    if (!work) return CommandReply::error(work.error().message);
    const fs::path wav = work->path() / "mix.wav";
    const fs::path aac = work->path() / "mix.aac";
    const fs::path err = work->path() / "stderr.txt";
    if (auto w = write_file_atomic(wav, *body); !w) return CommandReply::error(w.error().message);

    auto pid = spawn_child({converter, "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i", wav.string(), "-c:a",
                            "aac", "-b:a", "192000", "-f", "adts", aac.string()},
                           {ChildFd::file("/dev/null", O_RDONLY), ChildFd::file("/dev/null", O_WRONLY),
                            ChildFd::file(err.string(), O_WRONLY | O_CREAT | O_TRUNC, 0600)});
    if (!pid) return CommandReply::error("ffmpeg is not available: " + std::string(std::strerror(pid.error())));
    const int status = wait_child(*pid);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        auto text = read_file(err);
        return CommandReply::error("ffmpeg failed: " + (text ? utf8_lossy(std::string(text->begin(), text->end()))
                                                            : std::string("it stopped with status ") +
                                                                  std::to_string(status)));
    }
    auto out = read_file(aac);
    if (!out) return CommandReply::error(out.error().message);
    CommandReply reply = CommandReply::success(nullptr);
    reply.raw = std::move(*out);
    return reply;
}

}  // namespace qv::app
