#pragma once
// A fresh data folder with the application state and a runtime, and the
// sample pack the command tests read.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "qv/app/command.hpp"
#include "qv/app/runtime.hpp"
#include "qv/app/state.hpp"
#include "qv/pack.hpp"

namespace qv::app::testing {

// SQL of the sample pack: a handful of made-up counties, cities and rules.
extern const char* const kSamplePackSql;

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

void write_bytes(const std::filesystem::path& path, ByteView bytes);
Bytes read_bytes(const std::filesystem::path& path);

struct TestApp {
    TempDir dir;
    std::filesystem::path data_dir = dir.path() / "data";
    std::unique_ptr<AppState> state;
    Runtime runtime{2, 2};

    // free_pack_sql: when given, a plain SQLite free pack with that content.
    explicit TestApp(const char* free_pack_sql = nullptr);

    // Writes a container for the SQL as the installed pack of that year.
    std::filesystem::path install(std::uint16_t year, std::string_view sql);

    // One request through dispatch_command, answered synchronously; a name
    // the table does not know answers as the shell would.
    CommandReply call(std::string name, Json args = Json::object());
    CommandContext context() { return {*state, runtime, nullptr}; }
};

// The reply's text: the JSON value, or "error: <text>".
std::string text(const CommandReply& reply);

}  // namespace qv::app::testing
